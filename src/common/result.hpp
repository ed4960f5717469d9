#pragma once
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace kiosk {

// Every fallible native operation yields its value or one English error text.
template <class T>
using Result = std::expected<T, std::string>;

// Insertion-ordered JSON: records are written in their field order.
using Json = nlohmann::ordered_json;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace kiosk
