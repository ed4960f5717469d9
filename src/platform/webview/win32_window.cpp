/*
 * Opens the top-level window hidden, sizes it for its monitor's scale and turns its messages into
 * the callbacks its owner set. create() ties the window to its object through GWLP_USERDATA, and
 * procedure() reads that pointer back for each message, so the callbacks run on the window's
 * thread. WM_DESTROY cuts the tie, tells the owner and posts the quit that ends
 * run_message_loop(). post_to_window() brings work from other threads to the same procedure, the
 * task's ownership travelling in the message.
 */
#include "platform/webview/win32_window.hpp"

#include <algorithm>
#include <vector>

#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

constexpr UINT run_task_message = WM_APP + 1;
constexpr UINT_PTR tick_timer = 1;
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;
constexpr UINT dpi_changed_message = 0x02E0;  // WM_DPICHANGED
constexpr UINT default_dpi = 96;

// The process draws at each monitor's own scale: without it, Windows stretches the window as a
// picture at 125 % or 150 % and the page is blurred. At run time, so the program's manifest keeps
// only what it declares; a process already made aware (by a manifest) keeps that.
void make_dpi_aware() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using SetContext = BOOL(WINAPI*)(HANDLE);
  // Looked up at run time: importing the function directly would keep the program from starting on
  // a Windows whose user32 lacks it.
  if (auto* set_context = reinterpret_cast<SetContext>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
    const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    const auto per_monitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
    if (set_context(per_monitor_v2) || set_context(per_monitor)) return;
    if (GetLastError() == ERROR_ACCESS_DENIED) return;  // already set for the process
  }
  // Windows 8.1's form (Windows 10 before its Creators Update).
  if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (auto* set_awareness =
            reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      set_awareness(2);  // PROCESS_PER_MONITOR_DPI_AWARE
    }
  }
}

// The window's monitor scale in dots per inch (96 at 100 %).
UINT dpi_of(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  // Looked up once and kept. Where user32 lacks it, or it gives 0, the scale counts as 96 and
  // create() leaves the window's size as it is.
  static const auto get_dpi = reinterpret_cast<GetDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
  return dpi != 0 ? dpi : default_dpi;
}

// A 32-bit icon from RGBA rows, top to bottom; null when the image does not fit its size.
HICON make_icon(const WindowOptions& options) {
  const auto side = static_cast<std::size_t>(options.icon_size);
  // Four bytes a pixel: a side of 32 needs exactly 32 * 32 * 4 = 4096 bytes.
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
    // RGBA becomes BGRA, the byte order the masks above describe: red, first in the source, goes
    // to byte 2.
    pixels[i * 4 + 0] = options.icon_rgba[i * 4 + 2];
    pixels[i * 4 + 1] = options.icon_rgba[i * 4 + 1];
    pixels[i * 4 + 2] = options.icon_rgba[i * 4 + 0];
    pixels[i * 4 + 3] = options.icon_rgba[i * 4 + 3];
  }
  // The alpha channel shapes the icon; the mask only has to exist.
  const std::vector<unsigned char> mask_bits(side * ((side + 15) / 16) * 2, 0);
  // Each mask row is padded to 16 bits: a side of 33 takes (33 + 15) / 16 = 3 words, so 6 bytes a
  // row.
  HBITMAP mask = CreateBitmap(options.icon_size, options.icon_size, 1, 1, mask_bits.data());
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are freed here whether or not it made an icon.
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
  // A second window with the same label finds its class already registered and uses it.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail("cannot register the window class (error " + std::to_string(GetLastError()) + ")");
  }
  // Comes before the window is created, as a window keeps the awareness it was created with.
  make_dpi_aware();
  // The size asked for is the web view's, inside the frame.
  RECT area{0, 0, options.width, options.height};
  AdjustWindowRectEx(&area, windowed_style, FALSE, 0);
  HWND window = CreateWindowExW(0, label.c_str(), wide_from_utf8(options.title).c_str(), windowed_style, CW_USEDEFAULT,
                                CW_USEDEFAULT, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return fail("cannot open the window (error " + std::to_string(GetLastError()) + ")");
  // That size is in logical pixels: on a scaled monitor the window has as many more.
  if (const UINT dpi = dpi_of(window); dpi != default_dpi) {
    // The monitor, and so its scale, is known only once the window exists, hence a second sizing.
    // At 144 dpi (150 %) a width of 800 becomes 800 * 144 / 96 = 1200, and the frame is added to
    // that.
    RECT scaled{0, 0, MulDiv(options.width, static_cast<int>(dpi), default_dpi),
                MulDiv(options.height, static_cast<int>(dpi), default_dpi)};
    AdjustWindowRectEx(&scaled, windowed_style, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, scaled.right - scaled.left, scaled.bottom - scaled.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::unique_ptr<Win32Window> made(new Win32Window(options, window));
  // Messages sent during CreateWindowExW arrive before this line and find a null pointer, so
  // procedure() checks it before each use. The pointer is to the heap object and stays valid when
  // the unique_ptr is moved to the caller.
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
  // DestroyWindow sends WM_DESTROY before it returns, so the owner's callback runs while the
  // members still exist. The icon goes after the window that shows it.
  close();
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void Win32Window::show() {
  if (fullscreen_) {
    // The frameless style takes effect through SWP_FRAMECHANGED in cover_monitor(), which also
    // makes the window visible.
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
    cover_monitor();
  } else {
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

void Win32Window::cover_monitor() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The whole monitor, taskbar included. Its left and top need not be 0 when there are several
  // monitors, so they are passed on as the position.
  const RECT& screen = monitor.rcMonitor;
  SetWindowPos(window_, HWND_TOP, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void Win32Window::follow_dpi(const RECT& suggested) {
  // A full-screen window covers its monitor whatever its scale; another takes the place proposed.
  if (fullscreen_) {
    // cover_monitor() would also show the window, so a scale change before show() must not reach
    // it.
    if (IsWindowVisible(window_)) cover_monitor();
    return;
  }
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Win32Window::client_area() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

// There is one timer id, so a second call replaces both the tick and the period. A period below
// USER_TIMER_MINIMUM (10 ms) is raised to it: 1 ms becomes 10.
void Win32Window::every(std::chrono::milliseconds period, std::function<void()> tick) {
  ticked_ = std::move(tick);
  SetTimer(window_, tick_timer,
           static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(period.count(), USER_TIMER_MINIMUM)), nullptr);
}

void Win32Window::close() {
  // WM_DESTROY sets window_ to null, so closing again, as the destructor does after the user
  // closed the window, does nothing.
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case run_task_message: {
      // Takes over the task post_to_window() let go of, so it is freed after its one run. It needs
      // nothing from the window's object, hence no check of self.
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
    case WM_MOVE:
      if (self != nullptr && self->moved_) self->moved_();
      return 0;
    case dpi_changed_message:
      if (self != nullptr && lparam != 0) self->follow_dpi(*reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SETFOCUS:
      if (self != nullptr && self->focused_) self->focused_();
      return 0;
    case WM_DESTROY:
      if (self != nullptr) {
        // Untied before the callback runs: later messages find no object, and a close() made from
        // the callback finds window_ null instead of destroying the window twice.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        if (self->destroyed_) std::exchange(self->destroyed_, nullptr)();
      }
      PostQuitMessage(0);
      return 0;
    default:
      // WM_CLOSE comes here too: the default handling destroys the window, which leads to
      // WM_DESTROY above.
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool post_to_window(HWND window, std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  // Once posted, the task belongs to the message; only a refused post leaves it to be deleted
  // here.
  if (PostMessageW(window, run_task_message, 0, reinterpret_cast<LPARAM>(held))) return true;
  delete held;
  return false;
}

void run_message_loop() {
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace kiosk::webview
