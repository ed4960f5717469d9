// Test-only host that shows the product's page in the real window and lets
// the page's kit photo step take a photo with the web engine's mock camera.
//   kiosk-camera-probe DATA_DIR OUT_PNG
// The injected driver reports the photo the page stored; the host decodes
// the data URL as an image, writes it to OUT_PNG and exits 0 when it is a
// PNG of a 16:9 picture and the page's WebP encoder gives WebP here.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "platform/webview/web_shell.hpp"

namespace {

using namespace kiosk;

constexpr std::string_view driver_path = "/__camera_probe.js";

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The driver runs before the page's own script.
std::string with_driver(std::string html) {
  const auto head = html.find("<head>");
  const std::string tag = "<script src=\"" + std::string(driver_path) + "\"></script>";
  // Without a head element the tag goes in front of the whole page, which still puts it ahead of
  // the page's scripts.
  if (head == std::string::npos) return tag + html;
  // 6 is the length of "<head>", so the tag becomes the first thing inside it.
  return html.insert(head + 6, tag);
}

// The page's WebP encoder's answer for a camera frame: a RIFF file of WebP data.
int check_encoder_still(const Json& report) {
  if (report.contains("encoderError")) {
    std::printf("the WebP encoder failed in the window: %s\n", report["encoderError"].dump().c_str());
    return 1;
  }
  gsize size = 0;
  guchar* bytes = g_base64_decode(report.value("webp", "").c_str(), &size);
  const std::string file(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  // Bytes 4 to 7 hold the RIFF size, lowest byte first. The casts through unsigned char keep bytes
  // above 127 from turning negative. A file under 8 bytes gives 0 instead of a read past its end.
  const auto riff_size = file.size() >= 8 ? static_cast<std::uint32_t>(static_cast<unsigned char>(file[4])) |
                                                static_cast<std::uint32_t>(static_cast<unsigned char>(file[5])) << 8 |
                                                static_cast<std::uint32_t>(static_cast<unsigned char>(file[6])) << 16 |
                                                static_cast<std::uint32_t>(static_cast<unsigned char>(file[7])) << 24
                                          : 0;
  // The RIFF size leaves out the 8 header bytes: a 100-byte file must state 92. The length test
  // comes first because substr throws when it starts past the end. Seven characters are compared,
  // not eight, since the last one differs between the lossy, lossless and extended forms of WebP.
  if (file.size() < 20 || !file.starts_with("RIFF") || file.substr(8, 7) != "WEBPVP8" || riff_size != file.size() - 8) {
    std::printf("the WebP encoder's answer is not a WebP file (%zu bytes)\n", file.size());
    return 1;
  }
  std::printf("the page's WebP encoder gave %zu bytes of WebP; the canvas answers %s\n", file.size(),
              report.value("canvasAnswer", "").c_str());
  return 0;
}

// Returns the probe's exit status. An error from the page ends the check first, then the photo is
// decoded, saved and measured, and only a good photo gets as far as the encoder check.
int check_photo(const Json& report, const std::string& out_png) {
  if (report.contains("error")) {
    std::printf("page reported: %s\n", report["error"].dump().c_str());
    return 1;
  }
  const std::string url = report.value("photo", "");
  const std::string prefix = "data:image/png;base64,";
  if (!url.starts_with(prefix)) {
    std::printf("the stored photo is not a PNG data URL: %.40s\n", url.c_str());
    return 1;
  }
  gsize size = 0;
  guchar* bytes = g_base64_decode(url.c_str() + prefix.size(), &size);
  // Bound to PNG, the loader rejects data of another format even when the URL's prefix claims PNG.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  // The close is part of the test: it ends the decoding and reports a picture that was cut short.
  const bool read = gdk_pixbuf_loader_write(loader, bytes, size, &error) && gdk_pixbuf_loader_close(loader, &error);
  g_free(bytes);
  if (!read) {
    std::printf("the photo does not decode: %s\n", error ? error->message : "unknown");
    return 1;
  }
  // The loader owns this image, so it must be measured and saved before the loader is released.
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  // Saved ahead of the shape check, so that a wrongly cropped photo can still be looked at.
  gdk_pixbuf_save(image, out_png.c_str(), "png", nullptr, nullptr);
  g_object_unref(loader);
  std::printf("photo %dx%d from a %dx%d camera picture\n", width, height, report.value("videoWidth", 0),
              report.value("videoHeight", 0));
  // 16:9 is about 1.778 and 0.02 leaves room for rounding to whole pixels: 640x360 passes, 640x480
  // gives 1.333 and fails. A height of 0 gives ratio 0, which fails too.
  const double ratio = height > 0 ? static_cast<double>(width) / height : 0;
  if (width < 250 || std::abs(ratio - 16.0 / 9.0) > 0.02) {
    std::printf("the photo is not a 16:9 crop\n");
    return 1;
  }
  if (const int status = check_encoder_still(report); status != 0) return status;
  std::printf("camera probe passed\n");
  return 0;
}

// The page's lazily loaded WebP encoder chunk, by its place in the page's assets.
std::string webp_encoder_chunk() {
  // The part of the name between "encode-" and ".js" is left open, and the first match wins.
  for (const auto& entry : assets::compiled_assets().entries) {
    if (entry.path.starts_with("/assets/encode-") && entry.path.ends_with(".js")) return std::string(entry.path);
  }
  return "/assets/encode.js";
}

// Enough of the backend for the photo step: the configuration record and empty lists.
CommandBodies stand_in_bodies() {
  // Only get is filled in. It replies before returning, and any entity other than config gets the
  // empty list.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kiosk-camera-probe DATA_DIR OUT_PNG\n");
    return 2;
  }
  const std::string out_png = argv[2];
  const std::string driver = read_file(KIOSK_CAMERA_DRIVER);
  // Goes ahead of the driver's text in the same script, so the global is set before the driver's
  // first line runs.
  const std::string encoder_line = "window.__cameraProbeWebpEncoder = \"" + webp_encoder_chunk() + "\";\n";
  ThreadPoolRuntime runtime;
  const CommandBodies bodies = stand_in_bodies();
  webview::ShellHooks hooks;
  // The hooks refer to strings in main's frame, which stays alive while run is working.
  hooks.serve = [&driver, &encoder_line](std::string_view path) {
    if (path == driver_path) return webview::SchemeResponse{"text/javascript", encoder_line + driver};
    ServedAsset asset = serve_asset(path);
    // Only HTML is changed; scripts, styles and images go out as serve_asset gave them.
    if (asset.content_type.starts_with("text/html")) asset.body = with_driver(std::move(asset.body));
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };
  hooks.on_call = [&](PageCall call) {
    // The driver's own command is handled here and never reaches the product's routing.
    if (call.command == "report") {
      const int status = check_photo(call.args.value_or(Json()), out_png);
      // _Exit does not flush stdio, so the printed result would be lost without this. It also
      // skips destructors, ending the process from inside the callback without winding down the
      // window or the thread pool.
      std::fflush(nullptr);
      std::_Exit(status);
    }
    route_page_call(std::move(call), bodies, runtime);
  };
  webview::WindowOptions options{.label = "main",
                                 .title = "kiosk-camera-probe",
                                 .width = 1280,
                                 .height = 800,
                                 .fullscreen = true,
                                 .page = "index.html",
                                 .icon_rgba = assets::window_icon_rgba(),
                                 .icon_size = assets::window_icon_size,
                                 .storage_name = "velmora-kelto",
                                 .data_directory = argv[1],
                                 .page_console_to_stdout = true,
                                 .stand_in_cameras = true};
  // A report ends the process inside on_call, so coming back from run means none arrived: status
  // 1, with the shell's error if it had one.
  auto ran = webview::make_gtk_web_shell()->run(options, std::move(hooks));
  std::printf("window closed before the page reported%s%s\n", ran ? "" : ": ", ran ? "" : ran.error().c_str());
  return 1;
}
