#include "platform/webview/win32_console.hpp"

#include <atomic>

namespace kiosk::webview {
namespace {

std::atomic<HWND> console_window{nullptr};
std::atomic<HANDLE> window_thread{nullptr};

// Windows ends a process a few seconds after its close event anyway; this only bounds a wait
// for a window thread that no longer ends.
constexpr DWORD end_wait_ms = 10000;

}  // namespace

void quiet_console() {
  // The console's own input, also when standard input is redirected.
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode)) SetConsoleMode(input, (mode & ~ENABLE_QUICK_EDIT_MODE) | ENABLE_EXTENDED_FLAGS);
  CloseHandle(input);
}

void end_with_console(HWND window) {
  HANDLE thread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0);
  if (HANDLE old = window_thread.exchange(thread)) CloseHandle(old);
  console_window = window;
  SetConsoleCtrlHandler(console_event, TRUE);
}

void end_with_console_done() {
  console_window = nullptr;
}

BOOL WINAPI console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (HWND window = console_window.load()) PostMessageW(window, WM_CLOSE, 0, 0);
  // A key or a break leaves the process to end by itself; after the others Windows ends it as
  // soon as this returns, so the window thread's end comes first.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  if (HANDLE thread = window_thread.load()) WaitForSingleObject(thread, end_wait_ms);
  return TRUE;
}

}  // namespace kiosk::webview
