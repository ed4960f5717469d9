// The Windows shell's own code under Wine, against the test double of the WebView2 runtime
// (webview2_double.hpp): the window, the served page, the page calls and their answers, the
// page's limits, and the start without a runtime.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WebView2.h"
#include "app/assets/asset_server.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "platform/webview/app_origin.hpp"
#include "platform/webview/bridge_message.hpp"
#include "platform/webview/web_shell.hpp"
#include "platform/webview/web_process_watch.hpp"
#include "platform/webview/webview2_policy.hpp"
#include "platform/webview/wide_text.hpp"
#include "platform/webview/win32_console.hpp"
#include "webview2_double.hpp"

namespace kiosk::webview {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr DWORD kWaitMs = 120000;  // a bound on each wait for a condition, not an expected time

std::wstring wide(std::string_view text) {
  return {text.begin(), text.end()};
}
std::wstring on_origin(std::string_view rest) {
  return wide(std::string(app_origin) + std::string(rest));
}

// The window as the program asks for it, with a 2-by-2 icon and a data folder of the test's.
struct WindowSetup {
  std::vector<unsigned char> icon = std::vector<unsigned char>(2 * 2 * 4, 0xC0);
  fs::path data = fs::temp_directory_path() / ("webview-shell-" + std::to_string(GetCurrentProcessId()));
  WindowOptions options() const {
    return {.label = "main",
            .title = "velmora-kelto",
            .width = 800,
            .height = 600,
            .fullscreen = true,
            .page = "index.html",
            .icon_rgba = icon,
            .icon_size = 2,
            .storage_name = "velmora-kelto",
            .data_directory = data.string()};
  }
};

// The shell's run() on a thread of its own, as the program's main thread runs it.
class ShellRun {
 public:
  ShellRun(WindowOptions options, ShellHooks hooks) {
    thread_ = std::thread([this, options = std::move(options), hooks = std::move(hooks)]() mutable {
      result_.set_value(make_platform_web_shell()->run(options, std::move(hooks)));
    });
  }
  // A run still going is asked to end by closing its window.
  ~ShellRun() {
    if (!thread_.joinable()) return;
    close();
    thread_.join();
  }
  ShellRun(const ShellRun&) = delete;
  ShellRun& operator=(const ShellRun&) = delete;

  static void close() { PostMessageW(double_parent_window(), WM_CLOSE, 0, 0); }
  // Whether run() has returned by now, without waiting.
  bool returned() {
    if (!ended_.valid()) ended_ = result_.get_future();
    return ended_.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  }
  // Waits until run() has returned; nullopt when it still runs at the bound.
  std::optional<Result<void>> result() {
    if (!ended_.valid()) ended_ = result_.get_future();
    if (ended_.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) return std::nullopt;
    thread_.join();
    return ended_.get();
  }

 private:
  std::promise<Result<void>> result_;
  std::future<Result<void>> ended_;
  std::thread thread_;
};

template <class Condition>
bool wait_until(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

struct Script {
  std::string text;
  DWORD thread = 0;
};
Script script(int index) {
  Script out;
  std::vector<char> text(1 << 16);
  out.text.assign(text.data(), static_cast<std::size_t>(std::max(
                                   0, double_script(index, text.data(), static_cast<int>(text.size()), &out.thread))));
  return out;
}

std::wstring post_text(int id, std::string_view command, const Json& args) {
  return wide(Json{{"id", id}, {"command", command}, {"args", args}}.dump());
}

// The shell on the double, its page open, with the program's serving rule and routing.
class WebShellOnDouble : public testing::Test {
 protected:
  void start(ShellHooks hooks) {
    double_next_start(double_starts);
    run_.emplace(options_, std::move(hooks));
    ASSERT_TRUE(double_wait_navigated(kWaitMs));
  }
  void start() {
    ShellHooks hooks;
    hooks.serve = [](std::string_view path) {
      ServedAsset asset = serve_asset(path);
      return SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
    };
    hooks.on_call = [this](PageCall call) { route_page_call(std::move(call), bodies_, runtime_); };
    hooks.on_ready = [this] {
      ++ready_;
      ready_thread_ = GetCurrentThreadId();
    };
    start(std::move(hooks));
  }
  void TearDown() override {
    if (!run_) return;
    ShellRun::close();
    const auto ended = run_->result();
    ASSERT_TRUE(ended.has_value()) << "run() did not return after the window closed";
    EXPECT_TRUE(ended->has_value()) << ended->error();
  }

  WindowSetup setup_;
  WindowOptions options_ = setup_.options();
  CommandBodies bodies_;
  ThreadPoolRuntime runtime_;
  std::optional<ShellRun> run_;
  std::atomic<int> ready_{0};
  std::atomic<DWORD> ready_thread_{0};
};

TEST_F(WebShellOnDouble, OpensTheMainWindowFullScreenAndNavigatesToTheApplicationOrigin) {
  start();
  wchar_t text[256];
  double_navigated_uri(text, 256);
  EXPECT_EQ(std::wstring(text), on_origin("/"));
  // Plain http on a ".localhost" name: the content service's plain-http photos are not upgraded.
  EXPECT_EQ(std::wstring(text), L"http://kiosk.localhost/");
  HWND window = double_parent_window();
  ASSERT_TRUE(IsWindow(window));
  GetClassNameW(window, text, 256);
  EXPECT_EQ(std::wstring(text), L"main");
  GetWindowTextW(window, text, 256);
  EXPECT_EQ(std::wstring(text), L"velmora-kelto");
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT area{};
  GetWindowRect(window, &area);
  EXPECT_TRUE(EqualRect(&area, &monitor.rcMonitor));
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION, 0);
  double_user_data_folder(text, 256);
  EXPECT_EQ(fs::path(text), setup_.data);
  // The page has the keyboard from the start (a barcode reader types into it), and again
  // whenever the window gets it back.
  EXPECT_GE(double_focus_moves(), 1);
  const int moves = double_focus_moves();
  SendMessageW(window, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(double_focus_moves(), moves + 1);
  // The event loop runs: the setup hook ran once, on the window thread.
  ASSERT_TRUE(wait_until([&] { return ready_ == 1; }));
  EXPECT_EQ(ready_thread_, double_window_thread());
}

TEST_F(WebShellOnDouble, ServesThePageAndItsFilesWithTheirTypes) {
  start();
  struct Case {
    std::string path;
    std::string served_as;  // the table key whose bytes come back
    std::string type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"/login", "/index.html", "text/html"},
      {"/stock/kits?page=2", "/index.html", "text/html"},
      {"/models/ssd_mobilenetv1_model-weights_manifest.json", "/models/ssd_mobilenetv1_model-weights_manifest.json",
       "application/json"},
      {"/models/ssd_mobilenetv1_model.bin", "/models/ssd_mobilenetv1_model.bin", "application/octet-stream"},
      {"/tfjs/tfjs-backend-wasm.wasm", "/tfjs/tfjs-backend-wasm.wasm", "application/wasm"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(double_request(on_origin(c.path).c_str())) << c.path;
    EXPECT_EQ(double_response_status(), 200) << c.path;
    EXPECT_EQ(std::string(double_response_headers()), "Content-Type: " + c.type) << c.path;
    std::size_t size = 0;
    const char* body = double_response_body(&size);
    const ServedAsset expected = serve_asset(c.served_as);
    ASSERT_EQ(expected.path, c.served_as) << "the table has no " << c.served_as;
    EXPECT_EQ(size, expected.body.size()) << c.path;
    EXPECT_TRUE(std::string_view(body, size) == expected.body) << c.path;
  }
  // Nothing else is answered by the shell.
  EXPECT_FALSE(double_request(L"https://example.com/index.html"));
}

std::wstring navigated_uri() {
  wchar_t text[512];
  double_navigated_uri(text, 512);
  return text;
}

std::string served_body() {
  std::size_t size = 0;
  const char* body = double_response_body(&size);
  return {body, size};
}

// A kiosk updated from a version that served the page from https://kiosk.localhost: that origin's
// storage is handed to today's once, before the page opens.
TEST_F(WebShellOnDouble, AnUpdatedKioskCarriesItsStorageFromTheEarlierOrigin) {
  const fs::path data = setup_.data.string() + "-carried";
  fs::remove_all(data);
  fs::create_directories(data / "EBWebView");  // the runtime stored something before
  options_.data_directory = data.string();
  start();
  EXPECT_EQ(navigated_uri(), L"https://kiosk.localhost/carry-storage");
  ASSERT_TRUE(double_request(L"https://kiosk.localhost/carry-storage"));
  EXPECT_EQ(double_response_status(), 200);
  EXPECT_NE(served_body().find("carriedStorage"), std::string::npos);
  double_post_message(L"https://kiosk.localhost/carry-storage",
                      LR"({"carriedStorage":{"config":"{\"location\":\"3\"}","note":"</script><b>"}})");
  ASSERT_TRUE(wait_until([] { return navigated_uri() == L"http://kiosk.localhost/carry-storage"; }));
  ASSERT_TRUE(double_request(L"http://kiosk.localhost/carry-storage"));
  const std::string page = served_body();
  EXPECT_NE(page.find(R"("config":"{\"location\":\"3\"}")"), std::string::npos) << page;
  // A stored text cannot end the page's script.
  EXPECT_NE(page.find(R"("note":"\u003c/script>\u003cb>")"), std::string::npos) << page;
  EXPECT_NE(page.find("location.replace('/')"), std::string::npos) << page;
  // Handed over once: the address serves the page again, and the next start opens it at once.
  ASSERT_TRUE(double_request(L"http://kiosk.localhost/carry-storage"));
  EXPECT_EQ(served_body(), serve_asset("/index.html").body);
  EXPECT_TRUE(fs::exists(data / "storage-carried"));
  TearDown();
  run_.reset();
  start();
  EXPECT_EQ(navigated_uri(), L"http://kiosk.localhost/");
  TearDown();
  run_.reset();
  fs::remove_all(data);
}

// An old page that hands nothing over (it could not load) holds the kiosk only a few heartbeats;
// the next start tries again.
TEST_F(WebShellOnDouble, AnEarlierOriginThatHandsNothingOverIsGivenUp) {
  const fs::path data = setup_.data.string() + "-silent";
  fs::remove_all(data);
  fs::create_directories(data / "EBWebView");
  options_.data_directory = data.string();
  options_.web_process_watch.heartbeat = std::chrono::milliseconds(20);
  start();
  EXPECT_EQ(navigated_uri(), L"https://kiosk.localhost/carry-storage");
  ASSERT_TRUE(wait_until([] { return navigated_uri() == L"http://kiosk.localhost/"; }));
  EXPECT_FALSE(fs::exists(data / "storage-carried"));
  TearDown();
  run_.reset();
  fs::remove_all(data);
}

TEST_F(WebShellOnDouble, APageCallReachesTheDispatcherAndItsAnswerThePage) {
  bodies_.get_thermometer_data = [](const std::string& dir) -> Result<Json> { return Json{{"dir", dir}}; };
  start();
  // From another origin a call is dropped; the next one is answered, and only it.
  double_post_message(L"https://example.com/",
                      post_text(6, "get_thermometer_data", {{"filePath", "C:\\other"}}).c_str());
  double_post_message(on_origin("/login").c_str(),
                      post_text(7, "get_thermometer_data", {{"filePath", "C:\\t"}}).c_str());
  double_post_message(on_origin("/login").c_str(), post_text(8, "Get", Json::object()).c_str());
  ASSERT_TRUE(wait_until([] { return double_script_count() >= 2; }));
  EXPECT_EQ(script(0).text, answer_script(7, true, Json{{"dir", "C:\\t"}}));
  EXPECT_EQ(script(1).text, answer_script(8, false, Json("Command Get not found")));
  EXPECT_EQ(script(0).thread, double_window_thread());
  EXPECT_EQ(double_script_count(), 2);
}

TEST_F(WebShellOnDouble, AnAnswerFromAWorkerThreadArrivesOnTheWindowThread) {
  std::atomic<DWORD> body_thread{0};
  bodies_.get_scale_weight = [&]() -> Result<float> {
    body_thread = GetCurrentThreadId();
    return 1.5f;
  };
  start();
  double_post_message(on_origin("/inspection").c_str(), post_text(3, "get_scale_weight", Json::object()).c_str());
  ASSERT_TRUE(wait_until([] { return double_script_count() >= 1; }));
  EXPECT_EQ(script(0).text, answer_script(3, true, Json(1.5)));
  EXPECT_NE(body_thread, 0u);
  EXPECT_NE(body_thread, double_window_thread());
  EXPECT_EQ(script(0).thread, double_window_thread());
}

TEST_F(WebShellOnDouble, AnAnswerToAnEarlierPageLoadIsDropped) {
  std::promise<Responder> kept;
  ShellHooks hooks;
  hooks.serve = [](std::string_view) { return SchemeResponse{"text/html", "<html></html>"}; };
  hooks.on_call = [&](PageCall call) {
    if (call.command == "slow") return kept.set_value(std::move(call.respond));
    call.respond(true, Json("now"));
  };
  start(std::move(hooks));
  double_post_message(on_origin("/").c_str(), post_text(1, "slow", Json::object()).c_str());
  Responder slow = kept.get_future().get();
  double_new_document();
  // Answered from this thread after the reload, before the new page's own call is answered.
  slow(true, Json("late"));
  double_post_message(on_origin("/").c_str(), post_text(1, "fast", Json::object()).c_str());
  ASSERT_TRUE(wait_until([] { return double_script_count() >= 1; }));
  EXPECT_EQ(script(0).text, answer_script(1, true, Json("now")));
  EXPECT_EQ(double_script_count(), 1);
}

TEST_F(WebShellOnDouble, NavigationsOffTheApplicationOriginAreRefused) {
  start();
  struct Case {
    std::wstring uri;
    bool frame;
    bool refused;
  };
  const Case cases[] = {
      {on_origin("/login"), false, false},
      {on_origin("/"), true, false},
      {L"about:blank", true, false},
      {L"https://example.com/", false, true},
      {L"https://example.com/", true, true},
      {L"http://127.0.0.1:1337/uploads/kit.png", false, true},
      {on_origin(".example.com/"), false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(double_navigation(c.uri.c_str(), c.frame), c.refused) << std::string(c.uri.begin(), c.uri.end());
  }
  // The kiosk has one window: a new one never opens, for any address.
  EXPECT_TRUE(double_new_window(L"https://example.com/"));
  EXPECT_TRUE(double_new_window(on_origin("/login").c_str()));
}

TEST_F(WebShellOnDouble, TheCameraIsGrantedToTheApplicationOriginOnly) {
  start();
  struct Case {
    std::wstring origin;
    COREWEBVIEW2_PERMISSION_KIND kind;
    COREWEBVIEW2_PERMISSION_STATE state;
  };
  const Case cases[] = {
      {on_origin("/login"), COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_STATE_ALLOW},
      {on_origin("/"), COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_STATE_ALLOW},
      {L"https://example.com/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {L"http://127.0.0.1:1337/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {on_origin("/login"), COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {on_origin("/login"), COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {on_origin("/login"), COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {on_origin("/login"), COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, COREWEBVIEW2_PERMISSION_STATE_DENY},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(double_permission(c.origin.c_str(), c.kind), c.state)
        << std::string(c.origin.begin(), c.origin.end()) << " kind " << c.kind;
  }
}

TEST_F(WebShellOnDouble, TheRuntimesOwnToolsAreOff) {
  start();
  for (const char* setting : {"AreDevToolsEnabled", "AreDefaultContextMenusEnabled", "AreBrowserAcceleratorKeysEnabled",
                              "IsZoomControlEnabled"}) {
    EXPECT_EQ(double_setting(setting), 0) << setting;
  }
  EXPECT_EQ(double_setting("IsWebMessageEnabled"), 1);
}

TEST_F(WebShellOnDouble, TouchGesturesAndAutofillAreOff) {
  start();
  for (const char* setting :
       {"IsPinchZoomEnabled", "IsSwipeNavigationEnabled", "IsGeneralAutofillEnabled", "IsPasswordAutosaveEnabled"}) {
    EXPECT_EQ(double_setting(setting), 0) << setting;
  }
}

// Windows proposes a place at the new scale; a full-screen window covers its monitor again.
TEST_F(WebShellOnDouble, TheWindowFollowsAChangeOfScale) {
  for (const bool fullscreen : {false, true}) {
    options_.fullscreen = fullscreen;
    start();
    HWND window = double_parent_window();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    SetWindowPos(window, nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT proposed{20, 30, 620, 480};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&proposed));
    RECT area{};
    GetWindowRect(window, &area);
    EXPECT_TRUE(EqualRect(&area, fullscreen ? &monitor.rcMonitor : &proposed))
        << "full screen " << fullscreen << ": " << area.left << "," << area.top << " " << area.right << ","
        << area.bottom;
    TearDown();
    run_.reset();
  }
}

TEST_F(WebShellOnDouble, AWindowThatMovesTellsTheRuntime) {
  options_.fullscreen = false;
  start();
  const int before = double_count("positions");
  SetWindowPos(double_parent_window(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(wait_until([&] { return double_count("positions") > before; }));
}

TEST_F(WebShellOnDouble, AProductionBuildKeepsThePagesConsoleToItself) {
  start();
  EXPECT_FALSE(double_protocol_method_called(L"Runtime.enable"));
}

TEST_F(WebShellOnDouble, ADevelopmentBuildPrintsThePagesConsoleOnStandardOutput) {
  options_.page_console_to_stdout = true;
  start();
  EXPECT_TRUE(double_protocol_method_called(L"Runtime.enable"));
  testing::internal::CaptureStdout();
  double_console_event(LR"({"type":"log","args":[{"type":"string","value":"models loaded"}]})");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "CONSOLE LOG models loaded\n");
}

TEST_F(WebShellOnDouble, ClosingTheWindowEndsTheEventLoopAndRun) {
  start();
  HWND window = double_parent_window();
  ShellRun::close();
  const auto ended = run_->result();
  run_.reset();
  ASSERT_TRUE(ended.has_value()) << "run() did not return after the window closed";
  EXPECT_TRUE(ended->has_value()) << ended->error();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(double_controller_closed());
}

// ---- the console beside the window -----------------------------------------------------------

// The console's input, as the program has one. A test process without a usable one (Wine's,
// under ctest, is attached to none it can open) is given one of its own.
HANDLE console_input() {
  const auto open = [] {
    return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  };
  HANDLE input = open();
  if (input != INVALID_HANDLE_VALUE) return input;
  FreeConsole();
  return AllocConsole() ? open() : INVALID_HANDLE_VALUE;
}

TEST_F(WebShellOnDouble, QuickEditIsOffInTheConsole) {
  HANDLE input = console_input();
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  ASSERT_TRUE(SetConsoleMode(input, mode | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS));
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  ASSERT_NE(mode & ENABLE_QUICK_EDIT_MODE, 0u) << "the console does not keep Quick Edit";
  start();
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  EXPECT_EQ(mode & ENABLE_QUICK_EDIT_MODE, 0u);
  CloseHandle(input);
}

// Windows ends the process as soon as the close event's handler returns: by then the window has
// closed and run() has returned, so the program ends its own way.
TEST_F(WebShellOnDouble, ClosingTheConsoleEndsTheKioskThroughItsWindow) {
  start();
  HWND window = double_parent_window();
  EXPECT_TRUE(console_event(CTRL_CLOSE_EVENT));
  EXPECT_TRUE(run_->returned());
  const auto ended = run_->result();
  run_.reset();
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(ended->has_value()) << ended->error();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(double_controller_closed());
}

// The console's events reach the kiosk's handler, not the default one that ends the process on
// the spot (Wine raises Ctrl+C, not a close, for a test). Handlers are asked last registered
// first: one of the test's, registered before the shell's, stands in for the default and is
// reached only when the shell's takes nothing.
std::atomic<bool> console_event_untaken{false};
BOOL WINAPI note_untaken_console_event(DWORD) {
  console_event_untaken = true;
  return TRUE;
}

TEST_F(WebShellOnDouble, ACtrlCInTheConsoleClosesTheWindow) {
  HANDLE input = console_input();
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  CloseHandle(input);
  ASSERT_TRUE(SetConsoleCtrlHandler(note_untaken_console_event, TRUE));
  start();
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_TRUE(wait_until([&] { return console_event_untaken || run_->returned(); }));
  EXPECT_FALSE(console_event_untaken) << "the event went past the shell";
  ASSERT_TRUE(run_->returned()) << "run() did not return after Ctrl+C";
  const auto ended = run_->result();
  run_.reset();
  EXPECT_TRUE(ended->has_value()) << ended->error();
  SetConsoleCtrlHandler(note_untaken_console_event, FALSE);
}

// ---- the watchdog ----------------------------------------------------------------------------

// The watch's clock, moved by the test only; it counts its reads (the watch reads it at each tick).
struct TestClock {
  std::atomic<long long> now_ms{0};
  std::atomic<int> reads{0};
  // The watch has ticked twice since: once the clock moved, at least one whole tick saw it.
  bool ticked_since_moved() {
    const int seen = reads;
    return wait_until([&] { return reads >= seen + 2; });
  }
  void pass(std::chrono::milliseconds span) {
    now_ms += span.count();
    ticked_since_moved();
  }
};

constexpr auto kGrace = 30s;

// The shell on the double, its page watched every 10 ms on the test's clock, answering every page call.
class WebShellWatchdog : public WebShellOnDouble {
 protected:
  void start_watched() {
    options_.web_process_watch = {.heartbeat = 10ms, .grace = kGrace, .clock = [clock = clock_] {
                                    ++clock->reads;
                                    return WatchClock::time_point(std::chrono::milliseconds(clock->now_ms.load()));
                                  }};
    ShellHooks hooks;
    hooks.serve = [](std::string_view) { return SchemeResponse{"text/html", "<html></html>"}; };
    hooks.on_call = [](PageCall call) { call.respond(true, Json(call.command)); };
    start(std::move(hooks));
  }
  void stop() {
    TearDown();
    run_.reset();
  }
  // A page call of the page that now shows is answered.
  static bool page_answers(int id) {
    const int before = double_script_count();
    double_post_message(on_origin("/").c_str(), post_text(id, "ping", Json::object()).c_str());
    return wait_until([&] { return double_script_count() > before; }) &&
           script(double_script_count() - 1).text == answer_script(id, true, Json("ping"));
  }
  static std::string captured_errors() { return testing::internal::GetCapturedStderr(); }
  // Waits until the watch has asked the page a heartbeat since now.
  static bool asked_again() {
    const int asked = double_count("heartbeats");
    return wait_until([&] { return double_count("heartbeats") > asked; });
  }
  // Waits until the watch has asked a heartbeat that the silent page holds unanswered. (Not "a
  // new one since now": the watch asks no other while one is awaited, and one may have been asked
  // between the page going silent and the count being read.)
  static bool awaits_an_answer() {
    return wait_until([] { return double_count("unanswered") > 0; });
  }
  // The shell has opened a new web view on the page: the counts since the start.
  static bool page_loaded_in(int environments, int controllers) {
    return wait_until([&] {
      return double_count("environments") == environments && double_count("controllers") == controllers &&
             double_count("navigations") == controllers;
    });
  }

  std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
};

TEST_F(WebShellWatchdog, EachProcessFailureOfTheRuntimeLeadsToItsRecovery) {
  struct Case {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    COREWEBVIEW2_PROCESS_FAILED_REASON reason;
    std::string line;
    int reloads, environments, controllers;  // since the start
  };
  const Case cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED,
       "the page's web process crashed; reloading the page", 1, 1, 1},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY,
       "the page's web process exceeded its memory limit; reloading the page", 1, 1, 1},
      // The whole runtime is gone: it is started again, with a new view and the page, as at the start.
      {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED,
       "the page's web process ended with the WebView2 runtime's browser process; starting the runtime again", 0, 2, 2},
      // Only a frame's renderer, or a helper the runtime replaces by itself: the page goes on.
      {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED,
       "a frame's web process ended; the page goes on", 0, 1, 1},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED,
       "the WebView2 runtime's GPU process ended; the runtime starts another", 0, 1, 1},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED,
       "the WebView2 runtime's utility process ended; the runtime starts another", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    start_watched();
    testing::internal::CaptureStderr();
    double_process_failed(c.kind, c.reason);
    const bool recovered = page_loaded_in(c.environments, c.controllers) &&
                           wait_until([&] { return double_count("reloads") == c.reloads; });
    const std::string errors = captured_errors();
    EXPECT_TRUE(recovered) << "environments " << double_count("environments") << ", controllers "
                           << double_count("controllers") << ", navigations " << double_count("navigations")
                           << ", reloads " << double_count("reloads");
    EXPECT_NE(errors.find(c.line + "\n"), std::string::npos) << errors;
    EXPECT_EQ(double_controller_closed(), c.controllers > 1);
    wchar_t text[256];
    double_navigated_uri(text, 256);
    EXPECT_EQ(std::wstring(text), on_origin("/"));
    // The window keeps working, and its watch with it.
    EXPECT_TRUE(page_answers(40));
    EXPECT_TRUE(asked_again());
    stop();
  }
}

TEST_F(WebShellWatchdog, APageThatDoesNotAnswerIsReplacedByANewWebViewOnTheSameRuntime) {
  struct Case {
    std::string name;
    bool runtime_says_unresponsive;
  };
  const Case cases[] = {{"the page's thread answers no heartbeat", false},
                        {"and the runtime says its renderer is unresponsive", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_watched();
    ASSERT_TRUE(asked_again());
    double_page_silent();
    if (c.runtime_says_unresponsive) {
      double_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                            COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE);
    }
    ASSERT_TRUE(awaits_an_answer());
    testing::internal::CaptureStderr();
    clock_->pass(kGrace - 1s);
    EXPECT_EQ(double_count("controllers"), 1) << "replaced before the grace had passed";
    clock_->pass(1s);
    const bool replaced = page_loaded_in(1, 2);
    const std::string errors = captured_errors();
    ASSERT_TRUE(replaced) << "controllers " << double_count("controllers");
    EXPECT_TRUE(double_controller_closed());
    EXPECT_NE(errors.find("the page's web process has not answered for 30 s; replacing it\n"), std::string::npos)
        << errors;
    EXPECT_EQ(double_count("reloads"), 0);
    EXPECT_TRUE(page_answers(41));
    // The new view answers, and is not replaced in turn.
    ASSERT_TRUE(asked_again());
    clock_->pass(kGrace);
    EXPECT_EQ(double_count("controllers"), 2);
    stop();
  }
}

TEST_F(WebShellWatchdog, ThePageIsNotReplacedWhileItsPrintDialogIsUp) {
  start_watched();
  ASSERT_TRUE(asked_again());
  // The page's print() waits on the dialog: its thread answers nothing meanwhile.
  double_post_message(on_origin("/inspection").c_str(), LR"({"printDialog":"open"})");
  double_page_silent();
  clock_->pass(10 * kGrace);
  EXPECT_EQ(double_count("controllers"), 1) << "replaced while the print dialog was up";
  // A notice from another origin releases nothing.
  double_post_message(L"https://example.com/", LR"({"printDialog":"closed"})");
  clock_->pass(10 * kGrace);
  EXPECT_EQ(double_count("controllers"), 1) << "replaced while the print dialog was up";
  // Once it has closed, a page that still does not answer is replaced a grace after it was asked.
  double_post_message(on_origin("/inspection").c_str(), LR"({"printDialog":"closed"})");
  ASSERT_TRUE(awaits_an_answer());
  EXPECT_EQ(double_count("controllers"), 1);
  clock_->pass(kGrace);
  EXPECT_TRUE(page_loaded_in(1, 2)) << "controllers " << double_count("controllers");
  EXPECT_TRUE(page_answers(42));
}

// A page that opened its print dialog and was then replaced by another never says it closed.
TEST_F(WebShellWatchdog, ANewDocumentHoldsNothing) {
  start_watched();
  double_post_message(on_origin("/inspection").c_str(), LR"({"printDialog":"open"})");
  double_new_document();
  double_page_silent();
  ASSERT_TRUE(awaits_an_answer()) << "the new document is still held";
  clock_->pass(kGrace);
  EXPECT_TRUE(page_loaded_in(1, 2)) << "controllers " << double_count("controllers");
}

// The message box the window thread shows, once it is up: its title and its texts.
struct MessageBox {
  HWND window = nullptr;
  std::wstring title, text;
};
MessageBox shown_message_box() {
  MessageBox box;
  EnumThreadWindows(
      double_window_thread(),
      [](HWND window, LPARAM out) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring_view(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        reinterpret_cast<MessageBox*>(out)->window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  if (box.window == nullptr) return box;
  wchar_t text[512] = {};
  GetWindowTextW(box.window, text, 512);
  box.title = text;
  EnumChildWindows(
      box.window,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t part[512] = {};
        GetWindowTextW(child, part, 512);
        reinterpret_cast<MessageBox*>(out)->text += std::wstring(part) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}
MessageBox wait_for_message_box() {
  MessageBox box;
  wait_until([&] { return (box = shown_message_box()).window != nullptr; });
  return box;
}

TEST_F(WebShellWatchdog, APageDialogIsAskedInTheWindowAndHoldsTheWatchUntilAnswered) {
  start_watched();
  EXPECT_EQ(double_setting("AreDefaultScriptDialogsEnabled"), 0) << "the runtime would ask it and tell nobody";
  ASSERT_TRUE(asked_again());
  double_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Sair sem salvar?", L"");
  const MessageBox box = wait_for_message_box();
  ASSERT_NE(box.window, nullptr) << "no dialog was shown";
  EXPECT_EQ(box.title, L"velmora-kelto");
  EXPECT_NE(box.text.find(L"Sair sem salvar?"), std::wstring::npos) << utf8_from_wide(box.text);
  // The operator reads it for as long as they like.
  testing::internal::CaptureStderr();
  clock_->pass(10 * kGrace);
  EXPECT_EQ(double_count("controllers"), 1) << "replaced while the page's dialog was up";
  EXPECT_EQ(double_script_dialog_outcome(), 0);
  PostMessageW(box.window, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(wait_until([] { return double_script_dialog_outcome() == 1; }))
      << "the page's confirm() was not accepted";
  EXPECT_TRUE(page_answers(43));
  // A page that hangs after it is replaced a grace after its heartbeat.
  double_page_silent();
  ASSERT_TRUE(awaits_an_answer());
  clock_->pass(kGrace);
  EXPECT_TRUE(page_loaded_in(1, 2)) << "controllers " << double_count("controllers");
  const std::string errors = captured_errors();
  EXPECT_EQ(errors, "the page's web process has not answered for 30 s; replacing it\n");
}

TEST_F(WebShellWatchdog, EachKindOfPageDialogIsAnsweredAsTheOperatorChose) {
  struct Case {
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    std::wstring message;
    int button;
    int outcome;  // 1 accepted, 2 dismissed
    std::wstring shown, result;
  };
  const Case cases[] = {
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Sair sem salvar?", IDOK, 1, L"Sair sem salvar?", L""},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Sair sem salvar?", IDCANCEL, 2, L"Sair sem salvar?", L""},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, L"Kit salvo", IDOK, 1, L"Kit salvo", L""},
      // No text field: a prompt is answered with its default text, or dismissed.
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, L"Peso?", IDOK, 1, L"Peso?", L"1.5"},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, L"Peso?", IDCANCEL, 2, L"Peso?", L""},
      // The runtime gives the leave question no text of its own.
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, L"", IDOK, 1, L"Sair desta p\u00e1gina?", L""},
  };
  start_watched();
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_wide(c.shown) + " button " + std::to_string(c.button));
    double_script_dialog(c.kind, c.message.c_str(), L"1.5");
    const MessageBox box = wait_for_message_box();
    ASSERT_NE(box.window, nullptr) << "no dialog was shown";
    EXPECT_NE(box.text.find(c.shown), std::wstring::npos) << utf8_from_wide(box.text);
    PostMessageW(box.window, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
    EXPECT_TRUE(wait_until([&] { return double_script_dialog_outcome() == c.outcome; }))
        << "outcome " << double_script_dialog_outcome();
    wchar_t result[64] = {};
    double_script_dialog_result(result, 64);
    EXPECT_EQ(std::wstring(result), c.result);
    EXPECT_TRUE(wait_until([] { return shown_message_box().window == nullptr; }));
  }
}

TEST(PageConsole, ADevelopmentBuildPrintsEachConsoleCallAsOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type":"log","args":[{"type":"string","value":"models loaded"},{"type":"number","value":3}]})",
       "CONSOLE LOG models loaded 3"},
      {R"({"type":"error","args":[{"type":"object","subtype":"error","description":"Error: no camera"}]})",
       "CONSOLE ERROR Error: no camera"},
      {R"({"type":"warning","args":[{"type":"number","unserializableValue":"NaN"},{"type":"undefined"}]})",
       "CONSOLE WARNING NaN undefined"},
      {R"({"type":"log","args":[]})", "CONSOLE LOG"},
      {R"({"type":"log"})", ""},
      {"not json", ""},
      {std::string(100, '[') + std::string(100, ']'), ""},
  };
  for (const auto& [event, line] : cases) EXPECT_EQ(console_line(event), line) << event;
}

// ---- without a runtime --------------------------------------------------------------------

// This process's top-level windows of the class (other test programs may have theirs open).
int own_windows_of_class(const wchar_t* name) {
  struct Search {
    const wchar_t* name;
    int found = 0;
  } search{name};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t class_name[64];
        GetClassNameW(window, class_name, 64);
        if (process == GetCurrentProcessId() && std::wstring_view(class_name) == s->name) ++s->found;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(WebShellWithoutRuntime, RunFailsNamingTheRuntimeAndLeavesNoWindow) {
  for (const int start : {double_refuses_start, double_environment_fails, double_controller_fails}) {
    double_next_start(start);
    std::atomic<int> ready{0};
    ShellHooks hooks;
    hooks.serve = [](std::string_view) { return SchemeResponse{}; };
    hooks.on_call = [](PageCall) {};
    hooks.on_ready = [&] { ++ready; };
    ShellRun run(WindowSetup{}.options(), std::move(hooks));
    const auto ended = run.result();
    ASSERT_TRUE(ended.has_value()) << "run() still runs, start " << start;
    ASSERT_FALSE(ended->has_value()) << "start " << start;
    EXPECT_NE(ended->error().find("WebView2 runtime"), std::string::npos) << ended->error();
    EXPECT_EQ(own_windows_of_class(L"main"), 0) << "start " << start;
    EXPECT_EQ(ready, 0);
  }
  double_next_start(double_starts);
}

// The Linux path of the build tree as this program sees it (drive Z:).
fs::path build_tree_path(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) c = (c == '/') ? '\\' : c;
  return path;
}

struct ProgramEnd {
  DWORD status = 0;
  std::string errors;
};

// Starts the program and waits for its end (bounded: it must not wait for anything).
std::optional<ProgramEnd> run_program(const fs::path& program) {
  const fs::path errors_file =
      fs::temp_directory_path() / ("kiosk-errors-" + std::to_string(GetTickCount64()) + ".txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errors = CreateFileW(errors_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = errors;
  startup.hStdOutput = errors;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      program.parent_path().c_str(), &startup, &process);
  CloseHandle(errors);
  if (!started) return std::nullopt;
  const DWORD waited = WaitForSingleObject(process.hProcess, kWaitMs);
  ProgramEnd end;
  GetExitCodeProcess(process.hProcess, &end.status);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) return std::nullopt;
  std::ifstream in(errors_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  end.errors = text.str();
  return end;
}

TEST(WebShellWithoutRuntime, TheProgramEndsWithItsFatalLineAndStatus101) {
  const fs::path built = build_tree_path(KIOSK_BINARY_DIR) / "src" / "app" / "velmora-kelto.exe";
  ASSERT_TRUE(fs::exists(built.parent_path() / "WebView2Loader.dll"));
  // Beside the program, the SDK's loader finds no runtime here; without it, nothing is there to load.
  const fs::path bare = fs::temp_directory_path() / ("kiosk-no-loader-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(bare);
  fs::copy_file(built, bare / "velmora-kelto.exe", fs::copy_options::overwrite_existing);
  for (const fs::path& program : {built, bare / "velmora-kelto.exe"}) {
    const auto end = run_program(program);
    ASSERT_TRUE(end.has_value()) << program << " did not start or did not end";
    EXPECT_EQ(end->status, 101u) << program;
    EXPECT_TRUE(end->errors.starts_with("error while building the application: the WebView2 runtime"))
        << program << ": " << end->errors;
  }
  fs::remove_all(bare);
}

}  // namespace
}  // namespace kiosk::webview
