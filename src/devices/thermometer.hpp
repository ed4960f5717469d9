#pragma once
#include <string>

#include "common/result.hpp"

namespace kiosk {

struct ThermometerData {
  std::string datetime;  // "YYYY-MM-DD hh:mm:ss" as the logger wrote it
  double temperature = 0;
  double humidity = 0;
};

Json to_json(const ThermometerData& data);

// The last valid reading of the highest-numbered CSV file in DIRECTORY.
Result<ThermometerData> get_thermometer_data(const std::string& directory);

}  // namespace kiosk
