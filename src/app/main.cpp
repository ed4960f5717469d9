// The kiosk program: builds its context on a thread of its own, then opens the
// main window and answers the page until the window closes. It reads no
// arguments, no configuration file and no environment of its own (the window
// looks at the GL library's software switch to choose how it draws).
#include <cstdio>
#include <cstdlib>

#include "app/app_context.hpp"
#include "app/dispatcher.hpp"
#include "app/startup_program.hpp"
#include "app/startup_settings.hpp"
#include "app/thread_pool_runtime.hpp"

int main() {
  using namespace kiosk;
  ThreadPoolRuntime runtime;
  const NativeSettings settings = native_settings_from_build();
  const CommandBodies bodies = make_command_bodies(settings);
  const StartupParts parts{.build_context = app_context,
                           .make_shell = webview::make_platform_web_shell,
                           .context_stack = context_stack_bytes,
                           .development = settings.development,
                           .page_from_dev_server = page_from_dev_server_build()};
  const int status = run_program(parts, runtime, bodies);
  // Tasks still in flight (a download, a scale exchange) end with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}
