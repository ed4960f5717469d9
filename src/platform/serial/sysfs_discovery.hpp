#pragma once
#include <string>
#include <vector>

#include "platform/serial/port_order.hpp"
#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// Lists the terminals under SYSFS_ROOT/class/tty that have a device behind
// them, in natural name order (ttyUSB2 before ttyUSB10). A USB port carries
// the manufacturer text its USB device reports. The root is a parameter so
// tests can build a tree of their own.
Result<std::vector<PortInfo>> list_sysfs_ports(const std::string& sysfs_root);

}  // namespace kiosk::serial
