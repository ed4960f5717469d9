#pragma once
#include <string>

namespace kiosk::serial {

// Name order with digit runs compared by value: ttyUSB2 before ttyUSB10,
// COM2 before COM10.
bool natural_less(const std::string& a, const std::string& b);

}  // namespace kiosk::serial
