#pragma once
#include <string_view>

namespace kiosk::webview {

enum class PermissionKind {
  camera,       // video capture only
  microphone,   // audio capture (alone or with video)
  screen,       // display capture
  device_list,  // naming the capture devices (the settings screen lists cameras)
  other,        // notifications, location, clipboard, ...
};

// Only the page on the application-local origin gets the camera and the
// camera list; everything else is refused.
bool allow_permission(PermissionKind kind, std::string_view page_uri);

// Frames may show only the application-local origin and the blank documents
// that printing uses; any other navigation is refused.
bool allow_navigation(std::string_view target_uri);

}  // namespace kiosk::webview
