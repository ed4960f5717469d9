#include "platform/webview/win32_window.hpp"

#include <algorithm>
#include <vector>

#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

constexpr UINT run_task_message = WM_APP + 1;
constexpr UINT_PTR tick_timer = 1;
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;

// A 32-bit icon from RGBA rows, top to bottom; null when the image does not fit its size.
HICON make_icon(const WindowOptions& options) {
  const auto side = static_cast<std::size_t>(options.icon_size);
  if (side == 0 || options.icon_rgba.size() != side * side * 4) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = options.icon_size;
  header.bV5Height = -options.icon_size;  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* pixels = static_cast<unsigned char*>(bits);
  for (std::size_t i = 0; i < side * side; ++i) {
    pixels[i * 4 + 0] = options.icon_rgba[i * 4 + 2];
    pixels[i * 4 + 1] = options.icon_rgba[i * 4 + 1];
    pixels[i * 4 + 2] = options.icon_rgba[i * 4 + 0];
    pixels[i * 4 + 3] = options.icon_rgba[i * 4 + 3];
  }
  // The alpha channel shapes the icon; the mask only has to exist.
  const std::vector<unsigned char> mask_bits(side * ((side + 15) / 16) * 2, 0);
  HBITMAP mask = CreateBitmap(options.icon_size, options.icon_size, 1, 1, mask_bits.data());
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (mask != nullptr) DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

}  // namespace

Result<std::unique_ptr<Win32Window>> Win32Window::create(const WindowOptions& options) {
  const std::wstring label = wide_from_utf8(options.label);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = label.c_str();
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail("cannot register the window class (error " + std::to_string(GetLastError()) + ")");
  }
  // The size asked for is the web view's, inside the frame.
  RECT area{0, 0, options.width, options.height};
  AdjustWindowRectEx(&area, windowed_style, FALSE, 0);
  HWND window = CreateWindowExW(0, label.c_str(), wide_from_utf8(options.title).c_str(), windowed_style, CW_USEDEFAULT,
                                CW_USEDEFAULT, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return fail("cannot open the window (error " + std::to_string(GetLastError()) + ")");
  std::unique_ptr<Win32Window> made(new Win32Window(options, window));
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
  made->icon_ = make_icon(options);
  if (made->icon_ != nullptr) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made->icon_));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made->icon_));
  }
  return made;
}

Win32Window::Win32Window(const WindowOptions& options, HWND window)
    : fullscreen_(options.fullscreen), window_(window) {}

Win32Window::~Win32Window() {
  close();
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void Win32Window::show() {
  if (fullscreen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& screen = monitor.rcMonitor;
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
    SetWindowPos(window_, HWND_TOP, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

RECT Win32Window::client_area() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

void Win32Window::every(std::chrono::milliseconds period, std::function<void()> tick) {
  ticked_ = std::move(tick);
  SetTimer(window_, tick_timer,
           static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(period.count(), USER_TIMER_MINIMUM)), nullptr);
}

void Win32Window::close() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case run_task_message: {
      std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
      (*task)();
      return 0;
    }
    case WM_SIZE:
      if (self != nullptr && self->resized_) self->resized_(self->client_area());
      return 0;
    case WM_TIMER:
      if (self != nullptr && wparam == tick_timer && self->ticked_) self->ticked_();
      return 0;
    case WM_SETFOCUS:
      if (self != nullptr && self->focused_) self->focused_();
      return 0;
    case WM_DESTROY:
      if (self != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        if (self->destroyed_) std::exchange(self->destroyed_, nullptr)();
      }
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool post_to_window(HWND window, std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  if (PostMessageW(window, run_task_message, 0, reinterpret_cast<LPARAM>(held))) return true;
  delete held;
  return false;
}

void run_message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace kiosk::webview
