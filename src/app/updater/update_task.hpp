#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Where the update goes and whom to trust; the defaults are the product's.
// Tests point these at their own server, CA and stand-in program.
struct UpdaterOptions {
  std::filesystem::path ca_bundle;     // empty: the system's trust store
  std::filesystem::path program;       // file to replace and restart; empty: this executable
  std::vector<std::string> arguments;  // argv for the restart; empty: this process's own
  std::function<void()> on_finished;   // called when the task ends without a restart
  // A package longer than this is refused while it downloads. A release is some 15 MB; the
  // limit leaves it room to grow many times over and still stops a server that never ends.
  std::uint64_t max_package_bytes = std::uint64_t{256} << 20;
};

// The setup hook's work: spawn the one update check of this process on the
// runtime and return at once. Failures end up as one line on standard error.
void start_update_task(TaskRuntime& runtime, UpdaterConfig config);
void start_update_task(TaskRuntime& runtime, UpdaterConfig config, UpdaterOptions options);

}  // namespace kiosk
