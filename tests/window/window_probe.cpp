// Test-only host around the product's web-view shell.
//   kiosk-window-probe bridge DATA_DIR RUNS_BEFORE
//     shows a page that exercises the native channel and checks its report;
//     exits 0 when everything the page saw is right.
//   kiosk-window-probe page DATA_DIR
//     shows the product's page with stand-in command bodies and prints one
//     "call NAME" line per native call; runs until stopped.
//   kiosk-window-probe dialog DATA_DIR
//     shows a page that asks a confirm() and hangs once it is answered; prints
//     "call NAME ARGS" per native call; runs until stopped.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "media_server.hpp"
#include "platform/webview/web_shell.hpp"

namespace {

using namespace kiosk;

webview::WindowOptions probe_window(const std::string& data_dir) {
  return {.label = "main",
          .title = "kiosk-window-probe",
          .width = 800,
          .height = 600,
          .fullscreen = true,
          .page = "index.html",
          .icon_rgba = assets::window_icon_rgba(),
          .icon_size = assets::window_icon_size,
          .storage_name = "velmora-kelto",
          .data_directory = data_dir,
          .page_console_to_stdout = true,
          .stand_in_cameras = true};
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int check_report(const Json& report, int runs_before) {
  const Json expected = {
      {"version", {{"ok", true}, {"value", "2.1.1"}}},
      {"missing", {{"ok", false}, {"value", "Command no_such_command not found"}}},
      {"echo", {{"ok", true}, {"value", {{"text", "a\xc3\xa7\xc3\xa3o \xe2\x9c\x93 </script> \xe2\x80\xa8"}}}}},
      // "slow" was called first but completed second.
      {"order", {"fast", "slow"}},
      // 200 calls at once, each answered once with its own value ("stray" counts any second answer).
      {"burst", 200},
      {"stray", 0},
      {"localRuns", runs_before},
      {"indexedDbRuns", runs_before},
      {"secure", true},
      {"origin", "kiosk://localhost"},
      {"photoWidth", 32},
      {"record", {{"data", {{"id", 7}}}}},
      {"camera", 1},
      {"microphone", "NotAllowedError"},
      {"camerasListed", true},
  };
  int failures = 0;
  for (const auto& [key, value] : expected.items()) {
    // Key order is the page's business; compare as plain JSON values.
    const auto plain = [](const Json& j) { return nlohmann::json::parse(j.dump()); };
    if (!report.contains(key) || plain(report[key]) != plain(value)) {
      std::printf("MISMATCH %s: got %s, want %s\n", key.c_str(), report.value(key, Json()).dump().c_str(),
                  value.dump().c_str());
      ++failures;
    }
  }
  std::printf("%s\n", failures == 0 ? "bridge probe passed" : "bridge probe failed");
  return failures == 0 ? 0 : 1;
}

int run_bridge(const std::string& data_dir, int runs_before) {
  ThreadPoolRuntime runtime;
  const CommandBodies no_bodies;
  auto fast_done = std::make_shared<std::latch>(1);
  webview::ShellHooks hooks;
  const MediaServer media(read_file(KIOSK_PROBE_PHOTO));
  std::string page = read_file(KIOSK_PROBE_PAGE);
  for (auto at = page.find("__MEDIA_PORT__"); at != std::string::npos; at = page.find("__MEDIA_PORT__")) {
    page.replace(at, 14, std::to_string(media.port()));
  }
  hooks.serve = [page](std::string_view) { return webview::SchemeResponse{"text/html", page}; };
  hooks.on_call = [&, fast_done](PageCall call) {
    if (call.command == "report") {
      std::fflush(stdout);
      const int status = check_report(call.args.value_or(Json()), runs_before);
      std::fflush(nullptr);
      std::_Exit(status);
    }
    if (call.command == "slow") {
      // Answers from a worker, only once "fast" has been answered.
      runtime.spawn([respond = call.respond, fast_done] {
        fast_done->wait();
        respond(true, Json("slow"));
      });
      return;
    }
    if (call.command == "fast") {
      runtime.spawn([respond = call.respond, fast_done] {
        respond(true, Json("fast"));
        fast_done->count_down();
      });
      return;
    }
    if (call.command == "echo_async") {
      runtime.spawn([respond = call.respond, args = call.args.value_or(Json())] { respond(true, args); });
      return;
    }
    if (call.command == "echo") {
      call.respond(true, call.args.value_or(Json()));
      return;
    }
    route_page_call(std::move(call), no_bodies, runtime);
  };
  auto ran = webview::make_gtk_web_shell()->run(probe_window(data_dir), std::move(hooks));
  std::printf("window closed before the page reported%s%s\n", ran ? "" : ": ", ran ? "" : ran.error().c_str());
  return 1;
}

// Enough of the backend's replies for the page to draw its first screen.
CommandBodies stand_in_bodies() {
  CommandBodies bodies;
  const Json empty_list = {{"data", Json::array()},
                           {"meta", {{"pagination", {{"page", 1}, {"pageSize", 25}, {"pageCount", 0}, {"total", 0}}}}}};
  bodies.get = [empty_list](FetchDataAsyncInput input, BodyReply reply) {
    if (input.entity == "config")
      reply(Json{{"data", {{"id", 1}}}});
    else
      reply(empty_list);
  };
  return bodies;
}

int run_page(const std::string& data_dir) {
  ThreadPoolRuntime runtime;
  const CommandBodies bodies = stand_in_bodies();
  webview::ShellHooks hooks;
  hooks.serve = [](std::string_view path) {
    ServedAsset asset = serve_asset(path);
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };
  hooks.on_call = [&](PageCall call) {
    std::printf("call %s\n", call.command.c_str());
    std::fflush(stdout);
    route_page_call(std::move(call), bodies, runtime);
  };
  auto ran = webview::make_gtk_web_shell()->run(probe_window(data_dir), std::move(hooks));
  if (!ran) std::printf("shell failed: %s\n", ran.error().c_str());
  std::fflush(nullptr);
  std::_Exit(ran ? 0 : 1);
}

int run_dialog_page(const std::string& data_dir) {
  webview::ShellHooks hooks;
  hooks.serve = [page = read_file(KIOSK_DIALOG_PAGE)](std::string_view) {
    return webview::SchemeResponse{"text/html", page};
  };
  hooks.on_call = [](PageCall call) {
    std::printf("call %s %s\n", call.command.c_str(), call.args.value_or(Json()).dump().c_str());
    std::fflush(stdout);
    call.respond(true, Json());
  };
  auto ran = webview::make_gtk_web_shell()->run(probe_window(data_dir), std::move(hooks));
  if (!ran) std::printf("shell failed: %s\n", ran.error().c_str());
  std::fflush(nullptr);
  std::_Exit(ran ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "bridge" && argc == 4) return run_bridge(argv[2], std::atoi(argv[3]));
  if (mode == "page" && argc == 3) return run_page(argv[2]);
  if (mode == "dialog" && argc == 3) return run_dialog_page(argv[2]);
  std::fprintf(stderr, "usage: kiosk-window-probe bridge DATA_DIR RUNS_BEFORE | page DATA_DIR | dialog DATA_DIR\n");
  return 2;
}
