#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/page_call.hpp"
#include "common/result.hpp"
#include "platform/webview/web_process_watch.hpp"

namespace kiosk::webview {

struct WindowOptions {
  std::string label;  // "main"
  std::string title;
  int width = 800;
  int height = 600;
  bool fullscreen = false;
  std::string page;                          // path on the application-local origin, e.g. "index.html"
  std::span<const unsigned char> icon_rgba;  // square, 8 bits per channel
  int icon_size = 0;
  // The page's storage persists under the user's data folder, in a folder of
  // this name, unless data_directory names another place.
  std::string storage_name;
  std::string data_directory;
  bool page_console_to_stdout = false;  // the page's console lines, for development
  bool stand_in_cameras = false;        // test hosts: the web engine's built-in fake capture devices
  // Test hosts: the print dialog opens with GTK's file printer chosen, writing a PDF to this
  // path. Empty (the product): the dialog opens with the choices of the last print.
  std::string print_to_file;
  // A development build made for it: the window loads the page from the development server on
  // this machine (dev_server_origin) instead of `page`, with hot reloading and the same commands.
  bool page_from_dev_server = false;
  // How the window watches its page's web process; test hosts shorten it or give their own clock.
  WatchTiming web_process_watch;
};

struct SchemeResponse {
  std::string content_type;
  std::string body;
};

struct ShellHooks {
  // Answers a request to the application-local origin (path as requested).
  std::function<SchemeResponse(std::string_view path)> serve;
  // Every page call, on the main thread. The call's responder may be used
  // from any thread; the answer reaches the page on the main thread.
  std::function<void(PageCall)> on_call;
  // Once, on the main thread, when the event loop is running.
  std::function<void()> on_ready;
};

// One window with its web view and the event loop around it. The GTK shell
// serves Linux; the Windows (WebView2) shell would sit beside it, behind the
// same interface, in this folder.
class WebShell {
 public:
  virtual ~WebShell() = default;
  // Opens the window and runs the event loop on the calling thread until the
  // window closes. Fails when the window system cannot be reached.
  virtual Result<void> run(const WindowOptions& options, ShellHooks hooks) = 0;
};

std::unique_ptr<WebShell> make_gtk_web_shell();

// The shell of the platform the program is built for.
std::unique_ptr<WebShell> make_platform_web_shell();

}  // namespace kiosk::webview
