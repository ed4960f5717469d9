// The kiosk program: builds its context on a thread of its own, then opens the
// main window and answers the page until the window closes. It reads no
// arguments, no environment and no configuration file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app/app_context.hpp"
#include "app/assets/asset_server.hpp"
#include "app/dispatcher.hpp"
#include "app/startup_page_calls.hpp"
#include "app/startup_settings.hpp"
#include "app/startup_thread.hpp"
#include "app/thread_pool_runtime.hpp"
#include "app/updater/update_task.hpp"
#include "platform/webview/web_shell.hpp"

namespace {

using namespace kiosk;

constexpr int fatal_status = 101;

webview::WindowOptions window_options(const AppContext& context, bool development) {
  const WindowConfig& window = context.config.windows.front();
  return {.label = window.label,
          .title = window.title,
          .width = static_cast<int>(window.width),
          .height = static_cast<int>(window.height),
          .fullscreen = window.fullscreen,
          .page = window.page,
          .icon_rgba = context.icon.rgba,
          .icon_size = context.icon.width,
          .storage_name = context.config.product_name,
          .data_directory = {},
          .page_console_to_stdout = development};
}

void report_panic(std::exception_ptr panic) {
  try {
    std::rethrow_exception(panic);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unknown failure\n");
  }
  std::fprintf(stderr, "generated application context panicked during creation\n");
}

}  // namespace

int main() {
  // 1. The application's defaults: the task runtime and the command bodies.
  ThreadPoolRuntime runtime;
  const NativeSettings settings = native_settings_from_build();
  const CommandBodies bodies = make_command_bodies(settings);
  webview::ShellHooks hooks;
  std::optional<AppContext> context;

  // 2-3. The setup hook starts the one update check once the loop runs; the
  // updater takes its settings from the context.
  hooks.on_ready = [&] { start_update_task(runtime, context->config.updater); };
  hooks.serve = [](std::string_view path) {
    ServedAsset asset = serve_asset(path);
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };

  // 4. Every page call goes through the shell's routing to the dispatcher.
  hooks.on_call = [&](PageCall call) { route_page_call(std::move(call), bodies, runtime); };

  // 5-6. The context is built on its own thread with a large stack.
  std::exception_ptr panic;
  auto started = run_on_context_thread([&] {
    try {
      context.emplace(app_context());
    } catch (...) {
      panic = std::current_exception();
    }
  });
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return fatal_status;
  }
  if (panic) {
    report_panic(panic);
    return fatal_status;
  }

  // 7. The event loop owns the main thread until the window closes.
  auto ran = webview::make_gtk_web_shell()->run(window_options(*context, settings.development), std::move(hooks));
  if (!ran) {
    std::fprintf(stderr, "error while building the application: %s\n", ran.error().c_str());
    std::fflush(nullptr);
    std::_Exit(fatal_status);
  }
  // Tasks still in flight (a download, a scale exchange) end with the process.
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}
