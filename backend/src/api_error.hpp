#pragma once
// The error answer of the REST interface:
// {"data":null,"error":{"status":S,"name":N,"message":M}}.
#include <expected>
#include <string>

namespace content {

struct ApiError {
  int status = 400;
  std::string name = "ValidationError";
  std::string message;
};

template <class T>
using ApiResult = std::expected<T, ApiError>;

inline std::unexpected<ApiError> api_fail(int status, std::string name, std::string message) {
  return std::unexpected<ApiError>(ApiError{status, std::move(name), std::move(message)});
}
inline std::unexpected<ApiError> invalid_parameter(const std::string& name) {
  return api_fail(400, "ValidationError", "Invalid parameter " + name);
}

}  // namespace content
