#pragma once
#include <memory>
#include <string>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// Opens a COM port ("COM1", or a device path) for exclusive use at 9600 8N1
// with no flow control and DTR/RTS off.
Result<std::unique_ptr<Port>> open_windows_port(const std::string& name, const OpenOptions& options);

}  // namespace kiosk::serial
