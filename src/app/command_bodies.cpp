/*
 * Assembles the table of command bodies by letting the gateway and device areas each fill in their
 * part.
 */
#include "app/command_bodies.hpp"
#include "app/dispatcher.hpp"

namespace kiosk {

CommandBodies make_command_bodies(const NativeSettings& settings) {
  CommandBodies bodies;
  install_gateway_bodies(bodies, settings);
  install_device_bodies(bodies, settings);
  return bodies;
}

}  // namespace kiosk
