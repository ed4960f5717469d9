#pragma once
// Names and texts of this system's serial ports that the tests expect.
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/serial/windows_error.hpp"

// Windows has no COM0: a port that surely is absent and leads nowhere.
inline const std::string absent_port = "COM0";
inline std::string absent_port_cause() {
  return kiosk::serial::windows_error_text(ERROR_FILE_NOT_FOUND);
}
#else
inline const std::string absent_port = "/dev/no-such-scale";
inline std::string absent_port_cause() {
  return "No such file or directory";
}
#endif

#ifdef _WIN32
// Wine differs from Windows where a test says so.
inline bool running_under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#endif
