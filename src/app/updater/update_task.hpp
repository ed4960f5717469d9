#pragma once
#include <string>
#include <vector>

#include "app/task_runtime.hpp"

namespace kiosk {

// The updater's settings, taken from the application manifest.
struct UpdaterConfig {
  std::vector<std::string> endpoints;  // feed addresses (TLS only)
  std::string pubkey;                  // Base64 of the signing key's two-line text form
  std::string install_mode;            // Windows installer mode ("passive")
  std::string current_version;         // this program's version
};

// The setup hook's work: spawn the one update check of this process on the
// runtime and return at once. Failures end up as one line on standard error.
void start_update_task(TaskRuntime& runtime, UpdaterConfig config);

}  // namespace kiosk
