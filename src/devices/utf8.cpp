/*
 * Validates UTF-8 and measures the code point at either end of a text. The two length functions
 * read lead and continuation bits without validating, so their text has to pass utf8_error first.
 */
#include "devices/utf8.hpp"

namespace kiosk {

std::optional<std::string> utf8_error(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      // Reached by a stray continuation byte (0x80 to 0xBF), by 0xC0 and 0xC1, which could only
      // begin overlong forms, and by 0xF5 and up.
      return "invalid UTF-8 sequence at byte " + std::to_string(i);
    }
    for (std::size_t k = 1; k < len; ++k) {
      // The offset is that of the lead byte, not of the byte that failed: "a" followed by a
      // cut-off E2 84 reports byte 1.
      if (i + k >= n) return "incomplete UTF-8 sequence at byte " + std::to_string(i);
      unsigned char b = s[i + k];
      unsigned char min = (k == 1) ? lo : 0x80, max = (k == 1) ? hi : 0xBF;
      if (b < min || b > max) return "invalid UTF-8 sequence at byte " + std::to_string(i);
    }
    i += len;
  }
  return std::nullopt;
}

std::size_t last_code_point_length(std::string_view text) {
  std::size_t len = 0;
  while (len < text.size()) {
    ++len;
    // Steps back over 10xxxxxx bytes to the lead byte: E2 84 83 gives 3, empty text 0.
    auto c = static_cast<unsigned char>(text[text.size() - len]);
    if ((c & 0xC0) != 0x80) break;
  }
  return len;
}

std::size_t first_code_point_length(std::string_view text) {
  if (text.empty()) return 0;
  auto c = static_cast<unsigned char>(text[0]);
  std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return len < text.size() ? len : text.size();
}

}  // namespace kiosk
