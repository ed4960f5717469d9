#include "app/startup_program.hpp"

#include <exception>
#include <optional>

#include "app/assets/asset_server.hpp"
#include "app/startup_page_calls.hpp"
#include "app/updater/update_task.hpp"

namespace kiosk {
namespace {

webview::WindowOptions window_options(const AppContext& context, const StartupParts& parts) {
  const bool development = parts.development;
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
          .page_console_to_stdout = development,
          // A development build (the demo) has no scale camera: the web engine's moving test
          // picture stands in, so the photo steps can be finished. A production build never fakes one.
          .stand_in_cameras = development,
          .page_from_dev_server = parts.page_from_dev_server};
}

void report_panic(const std::exception_ptr& panic, std::FILE* errors) {
  try {
    std::rethrow_exception(panic);
  } catch (const std::exception& e) {
    (void)std::fprintf(errors, "%s\n", e.what());
  } catch (...) {
    (void)std::fprintf(errors, "unknown failure\n");
  }
  (void)std::fprintf(errors, "generated application context panicked during creation\n");
}

}  // namespace

int run_program(const StartupParts& parts, TaskRuntime& runtime, const CommandBodies& bodies, std::FILE* errors) {
  // The shell's hooks: serving the page, the setup hook that starts the one
  // update check once the loop runs, and the page calls.
  std::optional<AppContext> context;
  webview::ShellHooks hooks;
  hooks.serve = [](std::string_view path) {
    ServedAsset asset = serve_asset(path);
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };
  hooks.on_ready = [&] { start_update_task(runtime, context->config.updater); };
  hooks.on_call = [&](PageCall call) { route_page_call(std::move(call), bodies, runtime); };

  // The context is built on its own thread with a large stack.
  std::exception_ptr panic;
  auto started = run_on_context_thread(
      [&] {
        try {
          context.emplace(parts.build_context());
        } catch (...) {
          panic = std::current_exception();
        }
      },
      parts.context_stack);
  if (!started) {
    (void)std::fprintf(errors, "%s\n", started.error().c_str());
    return fatal_status;
  }
  if (panic) {
    report_panic(panic, errors);
    return fatal_status;
  }
  // Without a panic the context thread has built the context.
  if (!context) return fatal_status;

  // The event loop owns the calling thread until the window closes.
  auto ran = parts.make_shell()->run(window_options(*context, parts), std::move(hooks));
  if (!ran) {
    (void)std::fprintf(errors, "error while building the application: %s\n", ran.error().c_str());
    return fatal_status;
  }
  return 0;
}

}  // namespace kiosk
