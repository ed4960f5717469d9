#pragma once
#include <memory>
#include <string>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// This machine's serial ports: discovery through sysfs, termios devices.
std::unique_ptr<PortSystem> make_port_system(std::string sysfs_root = "/sys");

}  // namespace kiosk::serial
