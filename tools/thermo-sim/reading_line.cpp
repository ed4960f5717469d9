#include "reading_line.hpp"

#include <cmath>
#include <cstdio>

namespace thermo_sim {
namespace {

// "23,5" for 23.5; no sign, as the logger's format has none.
std::string comma_decimal(double value) {
  long tenths = std::lround(std::fabs(value) * 10.0);
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

std::string reading_line(long sequence, std::tm t, double celsius, double humidity) {
  char when[64];
  // NOLINTNEXTLINE(cert-err33-c): a calendar time's fields fit
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return std::to_string(sequence) + "," + when + "," + comma_decimal(celsius) + "\u2103," + comma_decimal(humidity) +
         "%RH";
}

}  // namespace thermo_sim
