#pragma once
#include <string>
#include <string_view>

namespace kiosk::webview {

// The origin the page is served from. It is a secure origin, so the page gets camera access and
// persistent storage like an https page, and it stays the same across starts, so its storage does.
#ifdef _WIN32
// Every request of WebView2 to this host is answered by the shell, with no scheme of its own to
// register. A ".localhost" name never leaves the machine, even unanswered, and counts as a secure
// context over plain http. Plain http, because the runtime upgrades a plain-http image on an https
// page to https and drops it when that fails: the content service's photos, at its plain-http
// address on another machine, would never show.
inline constexpr std::string_view app_origin = "http://kiosk.localhost";
#else
// WebKitGTK serves its own scheme, registered as secure.
inline constexpr std::string_view app_scheme = "kiosk";
inline constexpr std::string_view app_origin = "kiosk://localhost";
#endif

// Where a development build made for it loads the page from instead: the page's development
// server on this machine. Fixed here, never read at run time, so no setting or environment can
// point a window at another page.
inline constexpr std::string_view dev_server_origin = "http://localhost:1420";

// The origins that show the kiosk's page: the application-local one always, the development
// server only in a build made for it.
struct PageOrigins {
  bool dev_server = false;
};

// True only for URIs on the application-local origin: exactly that scheme
// and host, no user part and no port.
bool is_app_origin_uri(std::string_view uri);

// The same for the page's origins: the application-local one, and the development server
// (exactly that scheme, host and port) where `origins` has it.
bool is_page_origin_uri(std::string_view uri, PageOrigins origins);

// The address of a page path on the application-local origin; "index.html"
// is the origin's root so that the page's router starts at "/".
std::string app_uri(std::string_view page);

// The path of a URI on the application-local origin, without its query and fragment ("/" for the
// bare origin); empty for any other URI.
std::string app_path_of(std::string_view uri);

// The development server's root, where its page's router starts.
std::string dev_server_uri();

}  // namespace kiosk::webview
