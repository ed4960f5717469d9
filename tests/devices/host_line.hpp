#pragma once
// Windows tests under Wine: a serial line whose far end the test speaks on.
// The line is a relay between two pseudo-terminals (tools/line-relay, a
// Linux program); each end is linked at $KIOSK_WINE_PORTS/COMn, where the
// Wine prefix maps COMn (scripts/wine-env). A test claims its COM numbers
// with a claim file there, so tests running side by side never share one.
// Wine binds COMn to a serial device only if its link leads to a character
// device when the session starts, so the session starts with each link
// pointing at /dev/null (bound, but no terminal: it takes no line settings,
// so the port does not count as reachable) until a test re-points it.
#include "../wine/host_program.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace host_line {

inline std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Wine shows the Linux root as drive Z:. Windows takes every name COMn for
// the device, so the links themselves are never named from here; the
// claim and lease files beside them are.
inline std::wstring windows_path(const std::string& unix_path) {
  std::wstring out = L"Z:";
  for (char c : unix_path) out += (c == '/') ? L'\\' : static_cast<wchar_t>(c);
  return out;
}

inline HANDLE open_com(const std::string& name) {
  const std::wstring device = L"\\\\.\\" + std::wstring(name.begin(), name.end());
  return CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Whether COMn leads to a terminal, that is, whether its link is in place.
// Wine opens a COM port whose link is gone as some other device, so only
// a port that takes serial settings counts.
inline bool com_reachable(const std::string& name) {
  HANDLE h = open_com(name);
  if (h == INVALID_HANDLE_VALUE) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  const bool serial = GetCommState(h, &dcb);
  CloseHandle(h);
  return serial;
}

// Waits for a condition; gives up after a generous bound, so a broken helper
// fails the test instead of hanging it.
inline bool wait_until(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// One COM number of the prefix's range, held until destruction. COM1 is left
// to the programs that open the default port.
class ComClaim {
 public:
  static constexpr int last_port = 255;  // the prefix maps COM1..COM255

  ComClaim() {
    dir_ = env("KIOSK_WINE_PORTS");
    if (dir_.empty()) throw std::runtime_error("KIOSK_WINE_PORTS is not set: run through scripts/wine-env");
    CreateDirectoryW(windows_path(dir_).c_str(), nullptr);
    for (int n = 2; n <= last_port; ++n) {
      claim_ = windows_path(dir_ + "/claim-COM" + std::to_string(n));
      HANDLE h = CreateFileW(claim_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        number_ = n;
        lease_ = dir_ + "/lease-COM" + std::to_string(n);
        HANDLE l = CreateFileW(windows_path(lease_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (l != INVALID_HANDLE_VALUE) CloseHandle(l);
        return;
      }
    }
    throw std::runtime_error("every COM port of the prefix is claimed");
  }
  // Ends the lease, waits until the program holding the port has removed
  // its link, and only then frees the number for the next test.
  ~ComClaim() {
    DeleteFileW(windows_path(lease_).c_str());
    wait_until([&] { return !com_reachable(name()); });
    DeleteFileW(claim_.c_str());
  }
  ComClaim(const ComClaim&) = delete;
  ComClaim& operator=(const ComClaim&) = delete;

  std::string name() const { return "COM" + std::to_string(number_); }
  // Where the prefix's COMn points.
  std::string link() const { return dir_ + "/COM" + std::to_string(number_); }
  // The program on the port's far end runs while this file exists.
  const std::string& lease() const { return lease_; }

 private:
  std::string dir_;
  std::wstring claim_;
  std::string lease_;
  int number_ = 0;
};

// Starts a Linux program; Wine runs it detached, so it must end by itself.
inline bool start_host_program(const std::string& command_line) {
  return host_program::start_detached(command_line);
}

// A program of the Linux build tree (KIOSK_LINUX_TREE), by its tool name.
inline std::string host_tool(const std::string& name) {
  return env("KIOSK_LINUX_TREE") + "/tools/" + name + "/" + name;
}

// The code under test opens path(); the test reads and writes the far end.
class SerialLine {
 public:
  SerialLine() {
    if (!start_host_program(host_tool("line-relay") + " " + near_.link() + " " + far_.link() + " " + near_.lease() +
                            " " + far_.lease()) ||
        !wait_until([&] { return com_reachable(near_.name()) && com_reachable(far_.name()); }))
      throw std::runtime_error("the line relay did not start: " + host_tool("line-relay"));
    far_end_ = open_com(far_.name());
    if (far_end_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the far end " + far_.name());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(far_end_, &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    dcb.fNull = FALSE;
    SetCommState(far_end_, &dcb);
  }
  // The claims end the relay's lease as they go.
  ~SerialLine() { CloseHandle(far_end_); }
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  bool send(const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(far_end_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

  // What has arrived, waiting up to WAIT for a first byte; empty if nothing.
  std::string receive(std::chrono::milliseconds wait) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(wait.count());
    SetCommTimeouts(far_end_, &timeouts);
    std::string buffer(4096, '\0');
    DWORD got = 0;
    if (!ReadFile(far_end_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) got = 0;
    buffer.resize(got);
    return buffer;
  }

 private:
  ComClaim near_, far_;

 public:
  // The port name the code under test opens.
  const std::string path = near_.name();

 private:
  HANDLE far_end_ = INVALID_HANDLE_VALUE;
};

}  // namespace host_line
