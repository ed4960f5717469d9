#pragma once
// Windows tests under Wine: Linux programs of the build machine (the content
// service, minisign) started from a Windows test program. Wine starts a Linux
// program detached, with no handle to wait on and no signal to send, so each
// runs under a small shell script that keeps its output in files and marks
// its end with one. A serving program runs while a lease file exists; the
// lease lies inside the run's Wine prefix, which scripts/wine-env removes at
// its end, so a test that crashes leaves nothing running.
// winsock2 before windows.h, as the HTTP test servers beside it need.
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace host_program {

namespace fs = std::filesystem;

// Wine shows the Linux root as drive Z:.
inline fs::path windows_path(const std::string& unix_path) {
  std::wstring out = L"Z:";
  for (char c : unix_path) out += (c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

// The Linux path of a Windows one, by Wine's own mapping; empty outside Wine.
inline std::string unix_path(const fs::path& path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
  if (!found) return {};
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(found));
  char* text = convert(fs::absolute(path).c_str());
  if (!text) return {};
  std::string out = text;
  HeapFree(GetProcessHeap(), 0, text);
  return out;
}

inline std::string shell_word(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string shell_words(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) out += (out.empty() ? "" : " ") + shell_word(word);
  return out;
}

inline std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for a condition; false once BOUND has passed, so a broken helper
// fails the test instead of hanging it.
inline bool wait_until(const std::function<bool()>& condition, std::chrono::seconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The files of one started program, named apart in a folder of the caller's.
struct ScriptFiles {
  explicit ScriptFiles(const fs::path& folder) : dir(folder), unix_dir(unix_path(folder)) {
    name = "host-" + std::to_string(std::random_device{}());
  }
  fs::path path(std::string_view suffix) const { return dir / (name + std::string(suffix)); }
  // The same file as the shell sees it, quoted.
  std::string word(std::string_view suffix) const { return shell_word(unix_dir + "/" + name + std::string(suffix)); }

  fs::path dir;
  std::string unix_dir;
  std::string name;
};

// Starts a Linux program from its command line; Wine runs it detached, so
// nothing here can wait for it or end it.
inline bool start_detached(const std::string& command_line) {
  std::wstring line;
  for (char c : command_line) line += static_cast<wchar_t>(static_cast<unsigned char>(c));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  return true;
}

// Starts /bin/sh on a script whose output goes to the files .out and .err.
inline bool start_script(const ScriptFiles& files, const std::string& body) {
  if (files.unix_dir.empty()) return false;
  std::ofstream(files.path(".sh"), std::ios::binary)
      << "exec </dev/null >" << files.word(".out") << " 2>" << files.word(".err") << "\n"
      << body;
  const std::string script = files.unix_dir + "/" + files.name + ".sh";
  return start_detached("/bin/sh \"" + script + "\"");
}

struct Finished {
  int exit_status = -1;  // -1: not started, or killed by the hang guard
  std::string out;
  std::string err;
};

// Runs ARGV (argv[0] looked up on PATH) to its end, with no standard input,
// its files in DIR; a program that hangs is killed after two minutes.
inline Finished run(const std::vector<std::string>& argv, const fs::path& dir) {
  const ScriptFiles files(dir);
  Finished finished;
  // The status is written aside and renamed, so it is read only when whole.
  if (!start_script(files, "timeout -s KILL 120 " + shell_words(argv) + "\necho $? >" + files.word(".part") + "\nmv " +
                               files.word(".part") + " " + files.word(".ended") + "\n")) {
    finished.err = "could not start " + argv.at(0) + " (a Linux program: run under Wine)";
    return finished;
  }
  if (!wait_until([&] { return fs::exists(files.path(".ended")); }, std::chrono::seconds(180))) {
    finished.err = argv.at(0) + " did not end";
    return finished;
  }
  const int code = std::stoi(file_text(files.path(".ended")));
  finished.exit_status = code == 137 ? -1 : code;  // 137: the guard's SIGKILL
  finished.out = file_text(files.path(".out"));
  finished.err = file_text(files.path(".err"));
  std::error_code ignored;
  for (const char* suffix : {".sh", ".out", ".err", ".ended"}) fs::remove(files.path(suffix), ignored);
  return finished;
}

// A Linux program that runs until this object goes; its files stay in DIR,
// which must outlive it.
class Service {
 public:
  Service(const std::vector<std::string>& argv, const fs::path& dir) : files_(dir) {
    std::ofstream(files_.path(".lease"), std::ios::binary) << "held while the test runs\n";
    started_ = start_script(files_, shell_words(argv) + " &\nchild=$!\nwhile [ -e " + files_.word(".lease") +
                                        " ] && kill -0 \"$child\" 2>/dev/null; do sleep 0.1; done\n"
                                        "kill \"$child\" 2>/dev/null\nwait \"$child\"\n: >" +
                                        files_.word(".ended") + "\n");
  }
  // Ends the lease and waits until the program has gone.
  ~Service() {
    std::error_code ignored;
    fs::remove(files_.path(".lease"), ignored);
    if (started_) wait_until([&] { return fs::exists(files_.path(".ended")); }, std::chrono::seconds(60));
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The first whole line of its output that holds MARKER; none if the
  // program ends first or stays quiet for a minute.
  std::optional<std::string> wait_for_line(std::string_view marker) const {
    std::optional<std::string> found;
    wait_until(
        [&] {
          std::istringstream out(file_text(files_.path(".out")));
          for (std::string line; std::getline(out, line);) {
            if (!out.eof() && line.find(marker) != std::string::npos) {
              found = line;
              return true;
            }
          }
          return !started_ || fs::exists(files_.path(".ended"));
        },
        std::chrono::seconds(60));
    return found;
  }

  std::string errors() const {
    return started_ ? file_text(files_.path(".err")) : "could not start /bin/sh (a Linux program: run under Wine)";
  }

 private:
  ScriptFiles files_;
  bool started_ = false;
};

}  // namespace host_program
