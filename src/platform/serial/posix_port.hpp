#pragma once
#include <memory>
#include <string>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// Opens a terminal device (links are followed) in raw mode at 9600 8N1 with
// no flow control and DTR/RTS dropped, for exclusive use.
Result<std::unique_ptr<Port>> open_posix_port(const std::string& name, const OpenOptions& options);

}  // namespace kiosk::serial
