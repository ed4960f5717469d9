#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kiosk {

// Nothing when TEXT is well-formed UTF-8, else a short description of the
// first bad sequence and its byte offset.
std::optional<std::string> utf8_error(std::string_view text);

// Length in bytes of the code point that ends at TEXT's end (TEXT is valid).
std::size_t last_code_point_length(std::string_view text);

// Length in bytes of the code point that starts TEXT (TEXT is valid).
std::size_t first_code_point_length(std::string_view text);

}  // namespace kiosk
