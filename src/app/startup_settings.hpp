#pragma once
#include "common/native_settings.hpp"

namespace kiosk {

// The native settings fixed when the program was built.
NativeSettings native_settings_from_build();

// Whether this build's window loads the page from the development server (a development build
// made for it) instead of the compiled-in page.
bool page_from_dev_server_build();

}  // namespace kiosk
