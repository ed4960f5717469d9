#pragma once
#include <string>

#include "common/result.hpp"

namespace kiosk {

// Compact JSON with the keys of every object in ascending byte order. Throws
// nlohmann's type_error on text that is not valid UTF-8.
std::string sorted_json_text(const Json& value);

// Structural equality in which numbers are equal only when both are integers
// of one value, or both are floating point of one value: 1 and 1.0 differ.
bool json_equal(const Json& a, const Json& b);

}  // namespace kiosk
