#pragma once
#include <string>
#include <string_view>

namespace kiosk::webview {

// The origin the page is served from. Registered as secure, so the page gets
// camera access and persistent storage like an https page.
inline constexpr std::string_view app_scheme = "kiosk";
inline constexpr std::string_view app_origin = "kiosk://localhost";

// True only for URIs on the application-local origin: exactly that scheme
// and host, no user part and no port.
bool is_app_origin_uri(std::string_view uri);

// The address of a page path on the application-local origin; "index.html"
// is the origin's root so that the page's router starts at "/".
std::string app_uri(std::string_view page);

}  // namespace kiosk::webview
