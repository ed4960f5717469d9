/*
 * Binds the PortSystem interface to the Windows implementation, sending listing to the SetupAPI
 * discovery and opening to the COM device code. It holds no state, so the factory ignores its
 * argument.
 */
#include "platform/serial/port_system.hpp"

#include "platform/serial/setupapi_discovery.hpp"
#include "platform/serial/windows_port.hpp"

namespace kiosk::serial {
namespace {

class WindowsPortSystem final : public PortSystem {
 public:
  Result<std::vector<PortInfo>> list_ports() override { return list_setupapi_ports(); }

  Result<std::unique_ptr<Port>> open(const std::string& name, const OpenOptions& options) override {
    return open_windows_port(name, options);
  }
};

}  // namespace

std::unique_ptr<PortSystem> make_port_system(std::string) {
  return std::make_unique<WindowsPortSystem>();
}

}  // namespace kiosk::serial
