#pragma once
// What travels on the scale's serial line, and how replies are read.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::scale {

inline constexpr std::array<std::byte, 4> weight_request{std::byte{0x43}, std::byte{0x43}, std::byte{0}, std::byte{0}};
inline constexpr std::array<std::byte, 4> tare_request{std::byte{0x45}, std::byte{0x42}, std::byte{0}, std::byte{0}};
inline constexpr std::size_t reply_buffer_size = 100;

// Anything but a Unicode numeric character, "." or "-".
bool is_weight_noise(char32_t c);

// A reply "S<noise><number><noise>" as a weight; none when it is not one.
// TEXT must be valid UTF-8.
std::optional<float> parse_weight(std::string_view text);

// The tare reply without its trailing zero characters (nothing else goes).
std::string strip_trailing_zeros(std::string_view text);

// The adapters the scale comes with: CH340/CH341 ones (maker text "wch.cn",
// case-sensitive) and Prolific ones (any case).
bool matches_scale_manufacturer(std::string_view text);

// Shortest decimal text that reads back as the same float, never with an
// exponent; whole numbers have no decimal point.
std::string format_weight(float weight);

}  // namespace kiosk::scale
