/*
 * Makes one forward pass, copying each sequence the checker accepts and writing U+FFFD for each
 * byte where it returns 0.
 */
#include "gateway/utf8_text.hpp"

namespace kiosk {
namespace {

// Length of the valid UTF-8 sequence starting at `at`, or 0 when invalid.
std::size_t valid_sequence_length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrows the second byte's range: E0 80 80 would be an overlong U+0000, ED A0 80 the
    // surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, which are not bounds-checked; a sequence cut off by the end is
  // invalid.
  if (at + length > s.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = valid_sequence_length(bytes, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Steps one byte only, so a good character after a broken lead survives: E2 82 41 gives two
      // U+FFFD, then "A".
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace kiosk
