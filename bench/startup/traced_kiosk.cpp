// The kiosk program as it ships, except that the page's console lines reach
// standard output: the page writes its start-up marks there when its first
// screen is drawn, so the benchmark can tell where the start-up time goes.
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
                           .make_shell = webview::make_gtk_web_shell,
                           .context_stack = context_stack_bytes,
                           .development = true};
  const int status = run_program(parts, runtime, bodies);
  std::fflush(nullptr);
  std::_Exit(status);
}
