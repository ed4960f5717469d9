/*
 * Binds the PortSystem interface to the Linux implementation: listing goes to the sysfs discovery
 * and opening to the termios port. The object holds only the sysfs root, which affects listing
 * alone; open() uses the device name as given.
 */
#include "platform/serial/port_system.hpp"

#include "platform/serial/posix_port.hpp"
#include "platform/serial/sysfs_discovery.hpp"

namespace kiosk::serial {
namespace {

class PosixPortSystem final : public PortSystem {
 public:
  explicit PosixPortSystem(std::string sysfs_root) : sysfs_root_(std::move(sysfs_root)) {}

  Result<std::vector<PortInfo>> list_ports() override { return list_sysfs_ports(sysfs_root_); }

  Result<std::unique_ptr<Port>> open(const std::string& name, const OpenOptions& options) override {
    return open_posix_port(name, options);
  }

 private:
  std::string sysfs_root_;
};

}  // namespace

std::unique_ptr<PortSystem> make_port_system(std::string sysfs_root) {
  return std::make_unique<PosixPortSystem>(std::move(sysfs_root));
}

}  // namespace kiosk::serial
