#include "platform/serial/windows_port.hpp"

#include <windows.h>

#include "platform/serial/com_port_records.hpp"
#include "platform/serial/windows_error.hpp"

namespace kiosk::serial {
namespace {

std::wstring wide(const std::string& text) {
  std::wstring out(text.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::unexpected<std::string> last_error() {
  return fail(windows_error_text(GetLastError()));
}

class WindowsPort final : public Port {
 public:
  explicit WindowsPort(HANDLE handle) : handle_(handle) {}
  ~WindowsPort() override { CloseHandle(handle_); }

  Result<void> write_all(std::span<const std::byte> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      if (!WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr)) return last_error();
      if (written == 0) return fail(windows_error_text(ERROR_WRITE_FAULT));
      done += written;
    }
    // Returns once the bytes have left, as the request must be on the line
    // before the pause that follows it begins.
    if (!FlushFileBuffers(handle_)) return last_error();
    return {};
  }

  // One ReadFile: the total time-out set at open ends it one second after it
  // began unless the buffer fills first.
  Result<std::size_t> read(std::span<std::byte> buffer) override {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    if (!ReadFile(handle_, buffer.data(), size, &got, nullptr)) return last_error();
    if (got == 0) return fail(timed_out_text);
    return static_cast<std::size_t>(got);
  }

 private:
  HANDLE handle_;
};

Result<void> configure_line(HANDLE handle, const OpenOptions& options) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) return last_error();
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;  // zero bytes are part of the replies
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(handle, &dcb)) return last_error();
  // DTR_CONTROL_DISABLE drops the lines; said again for drivers that keep
  // the previous state until told.
  EscapeCommFunction(handle, CLRDTR);
  EscapeCommFunction(handle, CLRRTS);

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;  // no gap rule: only the buffer or the total ends a read
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(options.read_timeout.count());
  timeouts.WriteTotalTimeoutMultiplier = 0;  // writes wait as long as they must
  timeouts.WriteTotalTimeoutConstant = 0;
  if (!SetCommTimeouts(handle, &timeouts)) return last_error();
  // Bytes left over from an earlier command would be taken for this reply.
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_RXABORT);
  return {};
}

}  // namespace

Result<std::unique_ptr<Port>> open_windows_port(const std::string& name, const OpenOptions& options) {
  const std::wstring path = wide(device_path_of(name));
  // No sharing: a second opener, in this process or another, is refused.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  if (GetFileType(handle) != FILE_TYPE_CHAR) {
    CloseHandle(handle);
    return fail("Not a serial port");
  }
  if (auto configured = configure_line(handle, options); !configured) {
    CloseHandle(handle);
    return fail(configured.error());
  }
  return std::unique_ptr<Port>(new WindowsPort(handle));
}

}  // namespace kiosk::serial
