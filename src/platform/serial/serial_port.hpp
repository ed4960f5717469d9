#pragma once
// A small serial-port interface: the scale code sees only this, so another
// operating system needs only its own implementation of PortSystem.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kiosk::serial {

enum class PortKind { usb, other };

struct PortInfo {
  std::string name;  // what open() takes, e.g. /dev/ttyUSB0
  PortKind kind = PortKind::other;
  std::optional<std::string> manufacturer;  // USB ports only, when the device reports one
};

// The read's error text when no byte arrived before the time-out.
inline constexpr const char* timed_out_text = "Operation timed out";

// Always 9600 baud, 8N1, no flow control, DTR and RTS off, exclusive use.
struct OpenOptions {
  std::chrono::milliseconds read_timeout{1000};
};

class Port {
 public:
  virtual ~Port() = default;
  // Writes every byte; no time-out.
  virtual Result<void> write_all(std::span<const std::byte> bytes) = 0;
  // Returns once the buffer is full or the read time-out has passed since the
  // call began, with the count received; fails with timed_out_text when none.
  virtual Result<std::size_t> read(std::span<std::byte> buffer) = 0;
};

class PortSystem {
 public:
  virtual ~PortSystem() = default;
  virtual Result<std::vector<PortInfo>> list_ports() = 0;
  // Fails while another holder (this process or another) has the port open.
  virtual Result<std::unique_ptr<Port>> open(const std::string& name, const OpenOptions& options) = 0;
};

}  // namespace kiosk::serial
