/*
 * Fills the device entries of the command table with closures: the two scale commands share a
 * factory that builds a new Scale for each call, and the thermometer command turns its data into
 * JSON or passes the error on.
 */
#include <iostream>
#include <memory>

#include "devices/device_bodies.hpp"
#include "devices/scale.hpp"
#include "devices/thermometer.hpp"
#include "platform/serial/port_system.hpp"

namespace kiosk {

void install_device_bodies(CommandBodies& bodies, const NativeSettings& settings,
                           const std::shared_ptr<serial::PortSystem>& ports) {
  // The port system holds no open port; each command opens and closes its own.
  scale::ScaleOptions options{.port_setting = settings.scale_port, .development = settings.development};
  // Captures by value, because the closures outlive this call; their copy of the shared pointer
  // keeps alive the port system that Scale holds only by reference.
  auto make_scale = [ports, options] { return scale::Scale(*ports, options, std::cout); };

  bodies.get_scale_weight = [make_scale]() { return make_scale().get_scale_weight(); };
  bodies.tare_scale = [make_scale]() { return make_scale().tare_scale(); };
  bodies.get_thermometer_data = [](const std::string& file_path) -> Result<Json> {
    auto data = get_thermometer_data(file_path);
    if (!data) return fail(data.error());
    return to_json(*data);
  };
}

void install_device_bodies(CommandBodies& bodies, const NativeSettings& settings) {
  install_device_bodies(bodies, settings, serial::make_port_system());
}

}  // namespace kiosk
