// Bench-only host: the product's page in the real window, whose login camera is a still face
// photo (face_driver.js, injected before the page's own script). The driver opens the face-login
// dialog again after each hand-over and reports the detection passes the page timed; the host
// prints the report as one line "face-bench {...}", with the tensor runtime's builds the engine
// asked for, and exits. With "floor", a bare page of the same origin runs the three networks alone
// on the photo instead (floor_page.js): the floor of the window's engine. With "settled", each
// opening's camera starts black, as a real one does, so its face is found after its first pass.
//   face-window-bench DATA_DIR PHOTO_JPEG [without-wasm | floor | settled]
// Face logins are refused here (no content service), so each opening of the dialog ends with the
// hand-over's refusal and the dialog closing, as at a kiosk.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "platform/webview/web_shell.hpp"

namespace {

using namespace kiosk;

constexpr std::string_view driver_path = "/__face_bench.js";
constexpr std::string_view photo_path = "/__face_bench.jpg";
constexpr std::string_view floor_page_path = "/__floor.html";
constexpr std::string_view floor_script_path = "/__floor.js";
constexpr std::string_view library_path = "/__floor/face-api.esm.js";

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string with_driver(std::string html) {
  const auto head = html.find("<head>");
  const std::string tag = "<script src=\"" + std::string(driver_path) + "\"></script>";
  if (head == std::string::npos) return tag + html;
  return html.insert(head + 6, tag);
}

CommandBodies stand_in_bodies() {
  CommandBodies bodies;
  bodies.get = [](FetchDataAsyncInput input, BodyReply reply) {
    if (input.entity == "config")
      reply(Json{{"data", {{"id", 1}}}});
    else
      reply(Json{{"data", Json::array()}});
  };
  bodies.face_authenticate = [](FaceAuthInput, BodyReply reply) { reply(fail("Invalid credentials")); };
  return bodies;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[3] : "";
  if (argc < 3 || argc > 4 || (argc == 4 && mode != "without-wasm" && mode != "floor" && mode != "settled")) {
    std::fprintf(stderr, "usage: face-window-bench DATA_DIR PHOTO_JPEG [without-wasm | floor | settled]\n");
    return 2;
  }
  const bool floor = mode == "floor";
  const std::string photo = read_file(argv[2]);
  const std::string report =
      "passes: 11, report: (result) => window.webkit.messageHandlers.kiosk.postMessage({ id: 1e9, command: 'report', "
      "args: result }) };\n";
  const std::string driver = std::string("window.__faceBench = { photo: '") + std::string(photo_path) +
                             "', withoutWasm: " + (mode == "without-wasm" ? "true" : "false") +
                             ", settle: " + (mode == "settled" ? "true" : "false") + ", " + report +
                             read_file(KIOSK_FACE_DRIVER);
  const std::string floor_script = std::string("window.__faceFloor = { photo: '") + std::string(photo_path) +
                                   "', library: '" + std::string(library_path) + "', " + report +
                                   read_file(KIOSK_FACE_FLOOR);
  std::vector<std::string> runtime_builds;
  ThreadPoolRuntime runtime;
  const CommandBodies bodies = stand_in_bodies();
  webview::ShellHooks hooks;
  hooks.serve = [&](std::string_view path) {
    if (path == driver_path) return webview::SchemeResponse{"text/javascript", driver};
    if (path == photo_path) return webview::SchemeResponse{"image/jpeg", photo};
    if (path == floor_page_path) {
      return webview::SchemeResponse{"text/html", "<!doctype html><title>floor</title><script src=\"" +
                                                      std::string(floor_script_path) + "\"></script>"};
    }
    if (path == floor_script_path) return webview::SchemeResponse{"text/javascript", floor_script};
    if (path == library_path) return webview::SchemeResponse{"text/javascript", read_file(KIOSK_FACE_LIBRARY)};
    // Which build the runtime chose tells whether the engine validated its SIMD test.
    if (path.ends_with(".wasm") && path.starts_with("/tfjs/")) runtime_builds.emplace_back(path);
    ServedAsset asset = serve_asset(path);
    if (asset.content_type.starts_with("text/html")) asset.body = with_driver(std::move(asset.body));
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };
  hooks.on_call = [&](PageCall call) {
    if (call.command == "report") {
      Json result = call.args.value_or(Json::object());
      result["runtimeBuilds"] = runtime_builds;
      std::printf("face-bench %s\n", result.dump().c_str());
      std::fflush(nullptr);
      std::_Exit(0);
    }
    route_page_call(std::move(call), bodies, runtime);
  };
  webview::WindowOptions options{.label = "main",
                                 .title = "face-window-bench",
                                 .width = 1280,
                                 .height = 800,
                                 .fullscreen = true,
                                 .page = floor ? std::string(floor_page_path.substr(1)) : "index.html",
                                 .icon_rgba = assets::window_icon_rgba(),
                                 .icon_size = assets::window_icon_size,
                                 .storage_name = "velmora-kelto",
                                 .data_directory = argv[1],
                                 .page_console_to_stdout = true};
  auto ran = webview::make_gtk_web_shell()->run(options, std::move(hooks));
  std::printf("window closed before the page reported%s%s\n", ran ? "" : ": ", ran ? "" : ran.error().c_str());
  return 1;
}
