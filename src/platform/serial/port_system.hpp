#pragma once
#include <memory>
#include <string>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// This machine's serial ports. Linux: discovery through the sysfs tree at
// SYSFS_ROOT, termios devices. Windows: the device manager's COM ports
// (SYSFS_ROOT is not used there), COM devices.
std::unique_ptr<PortSystem> make_port_system(std::string sysfs_root = "/sys");

}  // namespace kiosk::serial
