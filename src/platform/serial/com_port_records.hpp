#pragma once
// Turning what Windows reports about its serial devices into the port list
// the scale code reads. Kept apart from the system calls, so the same rules
// run in the tests of every build.
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/serial_port.hpp"

namespace kiosk::serial {

// One device as the system reports it: registry and device-property values
// exactly as read (UTF-16, possibly with their terminating zeros; the
// hardware ids are a list of zero-terminated strings). Absent: not reported.
struct ComDeviceRecord {
  std::optional<std::u16string> port_name;     // "PortName" of the device's key
  std::optional<std::u16string> manufacturer;  // the device's manufacturer property
  std::optional<std::u16string> hardware_ids;  // the device's hardware id list
};

// The ports among RECORDS: only COM ports, each name once, in natural name
// order (COM2 before COM10). A device whose first hardware id names the USB
// bus (or the FTDI driver's bus, which sits on USB) is a USB port and carries
// its manufacturer text, if any.
std::vector<PortInfo> ports_from_records(const std::vector<ComDeviceRecord>& records);

// UTF-16 to UTF-8, up to the first zero; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view text);

// "COM3" -> "\\.\COM3": the form that opens every port, COM10 and above too.
// Other names (already a device path) are left as they are.
std::string device_path_of(const std::string& port_name);

}  // namespace kiosk::serial
