#pragma once
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/result.hpp"

namespace kiosk {

// A 32-bit float as a JSON number with the fewest digits that read back as the
// same float (0.1f is written 0.1, not 0.10000000149011612). Not finite: null.
inline Json json_float(float value) {
  if (!std::isfinite(value)) return Json(nullptr);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) return Json(static_cast<double>(value));
  return Json(std::strtod(std::string(buffer, end).c_str(), nullptr));
}

}  // namespace kiosk
