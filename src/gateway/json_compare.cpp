/*
 * Gives JSON values a text that does not depend on key order, and an equality test that does not
 * either. Both walk the value recursively, so nested objects and arrays follow the same rules as
 * the outermost value.
 */
#include "gateway/json_compare.hpp"

#include <cstdint>

namespace kiosk {
namespace {

// nlohmann::json keeps its objects in a std::map, which orders keys by bytes.
nlohmann::json to_sorted(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [key, item] : value.items()) out[key] = to_sorted(item);
      return out;
    }
    case Json::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& item : value) out.push_back(to_sorted(item));
      return out;
    }
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::binary:
      return nlohmann::json::binary(value.get_binary());
    default:
      return nullptr;
  }
}

// Expects two integers. A mixed pair needs care because a plain cast would make -1 equal to
// 18446744073709551615; the signed side must be at least 0 before both are compared as unsigned.
bool integers_equal(const Json& a, const Json& b) {
  if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  if (!a.is_number_unsigned() && !b.is_number_unsigned()) return a.get<std::int64_t>() == b.get<std::int64_t>();
  const Json& unsigned_side = a.is_number_unsigned() ? a : b;
  const Json& signed_side = a.is_number_unsigned() ? b : a;
  const auto s = signed_side.get<std::int64_t>();
  return s >= 0 && static_cast<std::uint64_t>(s) == unsigned_side.get<std::uint64_t>();
}

}  // namespace

std::string sorted_json_text(const Json& value) {
  return to_sorted(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

bool json_equal(const Json& a, const Json& b) {
  // Numbers come before the type check because one integer may be stored as signed or unsigned,
  // which are different types: 5 and 5 must still match.
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() != b.is_number_float()) return false;
    if (a.is_number_float()) return a.get<double>() == b.get<double>();
    return integers_equal(a, b);
  }
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // Keys are unique within an object, so equal sizes and every key of a found in b prove that b
    // has no extra key.
    if (a.size() != b.size()) return false;
    for (const auto& [key, item] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !json_equal(item, *other)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!json_equal(a[i], b[i])) return false;
    }
    return true;
  }
  // Strings, booleans, nulls and binary values are left here.
  return a == b;
}

}  // namespace kiosk
