#pragma once
#include <ctime>
#include <string>

namespace thermo_sim {

// One logger line: "<seq>,YYYY-MM-DD hh:mm:ss,<t>,<t dec>℃,<h>,<h dec>%RH",
// with one decimal and the comma as the decimal separator.
std::string reading_line(long sequence, std::tm t, double celsius, double humidity);

inline constexpr const char* header_line = "No.,Time,Temperature,Humidity";

}  // namespace thermo_sim
