#pragma once
#include <vector>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// The present COM ports as the device manager knows them, with the USB
// manufacturer text of each adapter.
Result<std::vector<PortInfo>> list_setupapi_ports();

}  // namespace kiosk::serial
