#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kiosk::devhost {

// Header names, host names and content codings compare without regard to ASCII letter case.
inline bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace kiosk::devhost
