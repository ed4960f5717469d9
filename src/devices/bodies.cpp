#include "app/command_bodies.hpp"

namespace kiosk {

// Placeholder until device access lands.
void install_device_bodies(CommandBodies& bodies, const NativeSettings&) {
  bodies.get_scale_weight = [] () -> Result<float> { return fail("Scale commands are not available"); };
  bodies.tare_scale = [] () -> Result<float> { return fail("Scale commands are not available"); };
  bodies.get_thermometer_data = [](const std::string&) -> Result<Json> {
    return fail("Thermometer reading is not available");
  };
}

}  // namespace kiosk
