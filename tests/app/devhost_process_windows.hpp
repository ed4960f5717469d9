/*
 * Builds one quoted command line, starts the child with its output on a pipe and returns from the
 * constructor once the line with the port has been read. A background thread then appends the rest
 * to a string that output() copies under the same mutex. The destructor ends the process first,
 * because the thread stops only when the pipe breaks.
 */
#pragma once
// Windows: starts devhost.exe on a free loopback port for one test and ends it
// again; everything it writes is kept for inspection.
#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kiosk::testing {

class DevhostProcess {
 public:
  explicit DevhostProcess(std::vector<std::string> extra_args) {
    std::vector<std::string> args{KIOSK_DEVHOST_PATH, "--port", "0"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::wstring line;
    for (const auto& arg : args) line += (line.empty() ? L"" : L" ") + quoted(arg);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end_, &write_end, &inheritable, 0)) throw std::runtime_error("pipe failed");
    // CreatePipe made both ends inheritable; the child should receive the write end alone.
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_end;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the mutable buffer of the string.
    const bool ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &started);
    // The child holds its own copy. With this one closed, ReadFile fails once the child is gone,
    // which ends both read loops.
    CloseHandle(write_end);
    if (!ok) {
      CloseHandle(read_end_);
      throw std::runtime_error("cannot start devhost");
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    if (!wait_until_listening()) {
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
      CloseHandle(read_end_);
      throw std::runtime_error("devhost ended before listening: " + output_);
    }
    drain_ = std::thread([this] { drain(); });
  }

  ~DevhostProcess() {
    TerminateProcess(process_, 1);
    // TerminateProcess only requests the end, so the wait makes sure the process is gone before
    // its handles are closed.
    WaitForSingleObject(process_, INFINITE);
    if (drain_.joinable()) drain_.join();
    CloseHandle(process_);
    CloseHandle(read_end_);
  }

  DevhostProcess(const DevhostProcess&) = delete;
  DevhostProcess& operator=(const DevhostProcess&) = delete;

  int port() const { return port_; }

  // Everything written so far on standard output and standard error.
  std::string output() {
    std::lock_guard lock(mutex_);
    return output_;
  }

 private:
  static constexpr std::string_view kReady = "devhost listening on http://127.0.0.1:";

  // One argument as the program's command-line parser reads it back.
  static std::wstring quoted(const std::string& arg) {
    std::wstring wide(arg.begin(), arg.end());
    // An empty argument must still become a pair of quotes, or it would vanish from the command
    // line.
    if (!wide.empty() && wide.find_first_of(L" \t\"") == std::wstring::npos) return wide;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : wide) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      // Backslashes are special only before a quote: there n of them become 2n+1, so a"b turns
      // into "a\"b", while the one in C:\x y stays single.
      out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
      slashes = 0;
      out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
  }

  // Reads until the ready line; a devhost that exits first ends the read.
  bool wait_until_listening() {
    char c;
    DWORD got = 0;
    std::string line;
    while (ReadFile(read_end_, &c, 1, &got, nullptr) && got == 1) {
      output_ += c;
      // The carriage return is kept in output_ but left out of the line being matched.
      if (c == '\r') continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.starts_with(kReady)) {
        port_ = std::stoi(line.substr(kReady.size()));
        return true;
      }
      line.clear();
    }
    return false;
  }

  void drain() {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard lock(mutex_);
      output_.append(buffer, got);
    }
  }

  HANDLE process_ = nullptr;
  HANDLE read_end_ = nullptr;
  int port_ = 0;
  std::mutex mutex_;
  std::string output_;
  std::thread drain_;
};

}  // namespace kiosk::testing
