#pragma once
#include "common/native_settings.hpp"

namespace kiosk {

// The native settings fixed when the program was built.
NativeSettings native_settings_from_build();

}  // namespace kiosk
