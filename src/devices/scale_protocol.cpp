/*
 * Turns scale replies into weights and texts, and recognises an adapter by its manufacturer.
 * parse_weight() trims noise from both ends one code point at a time, using the same character
 * test that is_weight_noise() offers for a single code point. The only thing kept between calls is
 * the pattern, compiled on first use.
 */
#include "devices/scale_protocol.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "devices/pcre_pattern.hpp"
#include "common/utf8_encode.hpp"
#include "devices/utf8.hpp"

namespace kiosk::scale {
namespace {

std::string encode_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// Compiled once; the pattern is constant and matching it is thread-safe.
const PcrePattern* weight_char_pattern() {
  // With the anchored match, \z makes the pattern accept exactly one code point and nothing after
  // it.
  static const auto pattern = PcrePattern::compile(R"([\p{N}.\-]\z)");
  return pattern ? &*pattern : nullptr;
}

bool is_noise_utf8(std::string_view code_point) {
  const PcrePattern* pattern = weight_char_pattern();
  // Without a compiled pattern everything is noise, so parse_weight() finds no weight.
  return !(pattern && pattern->matches(code_point, true));
}

}  // namespace

bool is_weight_noise(char32_t c) {
  // Surrogates and values above 0x10FFFF have no valid UTF-8 form, which the matching relies on,
  // so they are settled before encoding.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return true;
  return is_noise_utf8(encode_utf8(c));
}

// Only the ends are trimmed: "S S 12.50 g" plus zeros leaves "12.50" and gives 12.5, while "S 1 2"
// leaves "1 2", which is refused because the number stops at the space.
std::optional<float> parse_weight(std::string_view text) {
  if (text.empty() || text.front() != 'S') return std::nullopt;
  std::string_view rest = text.substr(1);
  while (!rest.empty()) {
    std::size_t len = first_code_point_length(rest);
    if (!is_noise_utf8(rest.substr(0, len))) break;
    rest.remove_prefix(len);
  }
  while (!rest.empty()) {
    std::size_t len = last_code_point_length(rest);
    if (!is_noise_utf8(rest.substr(rest.size() - len))) break;
    rest.remove_suffix(len);
  }
  if (rest.empty()) return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  // The whole rest must be one number. \p{N} also keeps characters such as "²" that from_chars
  // does not read, and they end up here.
  if (ec != std::errc{} || end != rest.data() + rest.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string strip_trailing_zeros(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return std::string(text);
}

bool matches_scale_manufacturer(std::string_view text) {
  if (text.find("wch.cn") != std::string_view::npos) return true;
  // Only this second comparison ignores case, and just for A to Z, whatever the locale.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  });
  return lower.find("prolific") != std::string::npos;
}

std::string format_weight(float weight) {
  char buffer[128];
  // Gives the fewest digits that read back as the same float, without an exponent: 12.5 becomes
  // "12.5", where std::to_string would write "12.500000".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, weight, std::chars_format::fixed);
  if (ec != std::errc{}) return std::to_string(weight);
  return std::string(buffer, end);
}

}  // namespace kiosk::scale
