#pragma once
#include <string>

namespace kiosk {

// The native host's settings. The product binary fills them from the build
// settings; development tools fill them from their command line.
struct NativeSettings {
  std::string strapi_url;      // backend base address, no trailing slash
  std::string strapi_api_key;  // service key for reads and logins; never logged
  std::string scale_port;      // port used when no known adapter is found
  bool development = false;    // adds diagnostic lines
  // How long a backend request may go without a byte moving either way before it fails. A
  // photo upload keeps bytes moving however slow the network; only a peer that holds the
  // connection open and says nothing waits this long. Tests set less.
  long backend_stall_seconds = 60;
  // How long one backend command may take in all, every request of it together: longer than
  // the largest upload takes over a slow link, so only a peer that keeps a few bytes moving
  // and never finishes meets it. Tests set less.
  long backend_command_seconds = 600;
};

}  // namespace kiosk
