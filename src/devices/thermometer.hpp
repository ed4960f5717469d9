#pragma once
#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace kiosk {

struct ThermometerData {
  std::string datetime;  // "YYYY-MM-DD hh:mm:ss" as the logger wrote it
  double temperature = 0;
  double humidity = 0;
};

Json to_json(const ThermometerData& data);

// How far back from the file's end the last valid line is looked for. A logger appends a
// reading of some 60 bytes at a time, so whatever follows its last reading (a header, blank
// lines, a line cut short) is a few lines; 1 MiB is some 17,000 readings. It bounds what a
// call on the main thread reads when the end of the file holds no reading at all.
inline constexpr std::uint64_t kThermometerSearchedBytes = std::uint64_t{1024} * 1024;

// The last valid reading of the highest-numbered CSV file in DIRECTORY, among the lines that
// begin within its last kThermometerSearchedBytes bytes.
Result<ThermometerData> get_thermometer_data(const std::string& directory);

}  // namespace kiosk
