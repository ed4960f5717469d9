#pragma once
#include <string_view>

namespace kiosk::devhost {

// Whether an Accept-Encoding header lets the answer come as Brotli: "br" (or
// "*" when br is not named) with a weight above zero.
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace kiosk::devhost
