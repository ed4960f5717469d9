#pragma once
// The kiosk's one top-level window, which the web view fills.
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>

#include "common/result.hpp"
#include "platform/webview/web_shell.hpp"

namespace kiosk::webview {

class Win32Window {
 public:
  // Its class and name are the window's label; hidden until show().
  static Result<std::unique_ptr<Win32Window>> create(const WindowOptions& options);
  ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND handle() const { return window_; }
  // Shows it at its size, or covering its monitor when full screen was asked for.
  void show();
  // The client area, for the web view.
  RECT client_area() const;
  // Called with the new client area whenever it changes.
  void on_resize(std::function<void(RECT)> resized) { resized_ = std::move(resized); }
  // Called whenever the window has moved on the screen.
  void on_move(std::function<void()> moved) { moved_ = std::move(moved); }
  // Called whenever the window gets the keyboard focus.
  void on_focus(std::function<void()> focused) { focused_ = std::move(focused); }
  // Called once when the window is being destroyed, before the message loop is told to end.
  void on_destroy(std::function<void()> destroyed) { destroyed_ = std::move(destroyed); }
  // Calls `tick` on the window thread every `period`, for as long as the window lives.
  void every(std::chrono::milliseconds period, std::function<void()> tick);
  // Destroys it now (on the window thread); the message loop then ends.
  void close();

 private:
  Win32Window(const WindowOptions& options, HWND window);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void cover_monitor();
  // The window moved to a monitor of another scale, or the scale changed: `suggested` is where
  // Windows proposes it goes.
  void follow_dpi(const RECT& suggested);

  bool fullscreen_;
  HWND window_;
  HICON icon_ = nullptr;
  std::function<void(RECT)> resized_;
  std::function<void()> moved_;
  std::function<void()> focused_;
  std::function<void()> destroyed_;
  std::function<void()> ticked_;
};

// Runs `task` on the thread of `window`, behind the messages already queued there; from any
// thread. False (and the task dropped) when the window is gone.
bool post_to_window(HWND window, std::function<void()> task);

// The message loop of the calling thread, until its window has been destroyed.
void run_message_loop();

}  // namespace kiosk::webview
