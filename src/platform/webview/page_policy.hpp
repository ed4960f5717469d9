#pragma once
#include <string_view>

#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {

enum class PermissionKind {
  camera,       // video capture only
  microphone,   // audio capture (alone or with video)
  screen,       // display capture
  device_list,  // naming the capture devices (the settings screen lists cameras)
  other,        // notifications, location, clipboard, ...
};

// Only the page on the application-local origin (and the development server's, where `origins`
// has it) gets the camera and the camera list; everything else is refused.
bool allow_permission(PermissionKind kind, std::string_view page_uri, PageOrigins origins = {});

// Frames may show only the page's origins and the blank documents that printing uses; any other
// navigation is refused.
bool allow_navigation(std::string_view target_uri, PageOrigins origins = {});

}  // namespace kiosk::webview
