/*
 * Encodes three bytes at a time into four characters, padding a short last group with '='.
 */
#pragma once
// Standard padded Base64, for building data URLs in tests.
#include <cstdint>
#include <string>
#include <string_view>

namespace kiosk::testing {

inline std::string base64_text(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // The unsigned cast stops bytes above 127 from sign-extending over the rest of the chunk. A
    // lone "M" (77) gives indexes 19 and 16, so "TQ==".
    std::uint32_t chunk = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) chunk |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) chunk |= static_cast<unsigned char>(bytes[at + 2]);
    out += alphabet[(chunk >> 18) & 63];
    out += alphabet[(chunk >> 12) & 63];
    out += left > 1 ? alphabet[(chunk >> 6) & 63] : '=';
    out += left > 2 ? alphabet[chunk & 63] : '=';
  }
  return out;
}

}  // namespace kiosk::testing
