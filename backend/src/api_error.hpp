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
// A client's key is echoed, cut short: the message stays readable whatever was sent.
inline std::string shortened(const std::string& name) {
  constexpr std::size_t kShown = 100;
  return name.size() <= kShown ? name : name.substr(0, kShown) + "...";
}
inline std::unexpected<ApiError> invalid_parameter(const std::string& name, const std::string& why = {}) {
  return api_fail(400, "ValidationError", "Invalid parameter " + shortened(name) + (why.empty() ? "" : ": " + why));
}

}  // namespace content
