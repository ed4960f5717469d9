#pragma once
#include <string>

namespace kiosk::serial {

// The system's English text for a Win32 error code, without the line end.
std::string windows_error_text(unsigned long code);

}  // namespace kiosk::serial
