#pragma once
#include <string>
#include <string_view>

namespace kiosk {

// The bytes as valid UTF-8, each invalid sequence replaced by U+FFFD, so a
// reply body can travel inside an error text (a JSON string) to the page.
std::string utf8_lossy(std::string_view bytes);

}  // namespace kiosk
