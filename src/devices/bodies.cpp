#include <iostream>
#include <memory>

#include "app/command_bodies.hpp"
#include "devices/scale.hpp"
#include "devices/thermometer.hpp"
#include "platform/serial/port_system.hpp"

namespace kiosk {

void install_device_bodies(CommandBodies& bodies, const NativeSettings& settings) {
  // The port system holds no open port; each command opens and closes its own.
  std::shared_ptr<serial::PortSystem> ports = serial::make_port_system();
  scale::ScaleOptions options{.port_setting = settings.scale_port, .development = settings.development};
  auto make_scale = [ports, options] { return scale::Scale(*ports, options, std::cout); };

  bodies.get_scale_weight = [make_scale]() { return make_scale().get_scale_weight(); };
  bodies.tare_scale = [make_scale]() { return make_scale().tare_scale(); };
  bodies.get_thermometer_data = [](const std::string& file_path) -> Result<Json> {
    auto data = get_thermometer_data(file_path);
    if (!data) return fail(data.error());
    return to_json(*data);
  };
}

}  // namespace kiosk
