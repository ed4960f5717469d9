#pragma once
#include <cstdio>
#include <functional>
#include <memory>

#include "app/app_context.hpp"
#include "app/command_bodies.hpp"
#include "app/startup_thread.hpp"
#include "app/task_runtime.hpp"
#include "platform/webview/web_shell.hpp"

namespace kiosk {

inline constexpr int fatal_status = 101;

struct StartupParts {
  std::function<AppContext()> build_context;  // may throw: the program cannot start then
  std::function<std::unique_ptr<webview::WebShell>()> make_shell;
  std::size_t context_stack = context_stack_bytes;
  bool development = false;
  bool page_from_dev_server = false;  // a development build's window shows the development server's page
};

// The start-up sequence: context on its own thread, then the window and its
// event loop until the window closes. Returns the process's exit status;
// failures are reported on `errors`.
int run_program(const StartupParts& parts, TaskRuntime& runtime, const CommandBodies& bodies,
                std::FILE* errors = stderr);

}  // namespace kiosk
