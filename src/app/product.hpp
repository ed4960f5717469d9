#pragma once
#include <string_view>

namespace kiosk {

// The product's identity, shared by the manifest, the window and the page's
// version command so they can never disagree.
inline constexpr std::string_view kProductName = "velmora-kelto";
inline constexpr std::string_view kProductIdentifier = "com.velmora.kelto";
inline constexpr std::string_view kProductVersion = "2.1.1";

}  // namespace kiosk
