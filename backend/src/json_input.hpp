#pragma once
// JSON from clients, read with a nesting limit: a value nested deeper is
// refused before it is built, so no later copy, dump or walk of it can run
// out of stack.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "api_error.hpp"
#include "common/result.hpp"
#include "request_limits.hpp"

namespace content {

enum class JsonRefusal { Invalid, TooDeep };

std::expected<kiosk::Json, JsonRefusal> parse_json_input(std::string_view text, int max_depth = kMaxJsonDepth);
// "The body is nested deeper than 64 levels": `what` names the value refused.
inline std::unexpected<ApiError> too_deep_json(const std::string& what, int limit = kMaxJsonDepth) {
  return api_fail(400, "ValidationError", what + " is nested deeper than " + std::to_string(limit) + " levels");
}
// Levels of arrays and objects in a value (a scalar is 0), counted without recursion.
int json_depth(const kiosk::Json& value);

}  // namespace content
