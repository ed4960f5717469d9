#include "app/updater/update_task.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "app/updater/update_routine.hpp"

namespace kiosk {
namespace {

Result<void> checked(const UpdaterConfig& config, const UpdaterOptions& options) {
  try {
    return updater::check_and_install_update(config, options);
  } catch (const std::exception& e) {
    // Out of memory for a huge package, say: still one error line, not a dead worker.
    return fail(e.what());
  }
}

void update_task(const UpdaterConfig& config, const UpdaterOptions& options) {
  if (auto done = checked(config, options); !done) {
    std::string message = done.error();
    // One line, whatever the cause's text holds.
    for (char& c : message) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::string line = "Error during update: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  if (options.on_finished) options.on_finished();
}

}  // namespace

void start_update_task(TaskRuntime& runtime, UpdaterConfig config) {
  start_update_task(runtime, std::move(config), UpdaterOptions{});
}

void start_update_task(TaskRuntime& runtime, UpdaterConfig config, UpdaterOptions options) {
  runtime.spawn([config = std::move(config), options = std::move(options)] { update_task(config, options); });
}

}  // namespace kiosk
