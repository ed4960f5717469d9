#pragma once
#include <memory>

#include "app/command_bodies.hpp"
#include "platform/serial/serial_port.hpp"

namespace kiosk {

// The device bodies over a given port system (tests pass one that lists a
// tree of their own instead of this machine's ports).
void install_device_bodies(CommandBodies& bodies, const NativeSettings& settings,
                           const std::shared_ptr<serial::PortSystem>& ports);

}  // namespace kiosk
