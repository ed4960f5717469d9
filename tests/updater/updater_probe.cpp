// Stands in for the kiosk in the update tests: starts the update task the way
// the setup hook does, keeps its main thread free, and exits 0 once the task
// has ended without a restart.
#include <fcntl.h>

#include <cstdio>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/updater/update_task.hpp"

namespace {

// The task's thread is joined before the probe exits: the TLS library's exit-time cleanup must
// not run while that thread still releases its own state (seen as a double free under load).
class JoiningThreadRuntime final : public kiosk::TaskRuntime {
 public:
  void spawn(std::function<void()> task) override { threads_.emplace_back(std::move(task)); }
  ~JoiningThreadRuntime() override {
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  kiosk::UpdaterConfig config;
  config.install_mode = "passive";
  kiosk::UpdaterOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--feed")
      config.endpoints.push_back(value);
    else if (flag == "--pubkey")
      config.pubkey = value;
    else if (flag == "--version")
      config.current_version = value;
    else if (flag == "--ca")
      options.ca_bundle = value;
    else if (flag == "--program")
      options.program = value;
    else if (flag == "--max-package-bytes")
      options.max_package_bytes = std::stoull(value);
    else if (flag != "--marker") {
      std::fprintf(stderr, "updater_probe: unknown flag %s\n", argv[i]);
      return 2;
    }
  }

#ifndef _WIN32
  // Held like a device handle would be, and not marked close-on-exec.
  int held = ::open("/dev/null", O_RDONLY);
  (void)held;
#endif

  std::promise<void> finished;
  options.on_finished = [&finished] { finished.set_value(); };
  {
    JoiningThreadRuntime runtime;
    kiosk::start_update_task(runtime, config, options);
    finished.get_future().wait();
  }
  return 0;
}
