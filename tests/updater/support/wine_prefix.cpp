#include "support/wine_prefix.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace kiosk::test {
namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The fields of one value line of `reg query`: "    NAME    REG_SZ    VALUE".
bool value_of(const std::string& line, const std::string& name, std::string& value) {
  const std::string lead = "    " + name + "    REG_SZ    ";
  if (!line.starts_with(lead)) return false;
  value = line.substr(lead.size());
  return true;
}

// Set once a Windows program outlived its guard.
std::atomic<bool> session_hung{false};

// A program that hangs this way waits on a Wine session that answers no one,
// and so would every later one, each for its whole guard: the session's server
// (this test program's own, scripts/wine-env nests one for it) is ended, which
// ends every program of the prefix.
void end_hung_session() {
  session_hung = true;
  const auto pid = env("KIOSK_WINESERVER_PID");
  if (!pid.empty()) ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
}

}  // namespace

fs::path wine_prefix() {
  return env("WINEPREFIX");
}

fs::path program_files() {
  return wine_prefix() / "drive_c" / "Program Files";
}

// Wine names the prefix's user after the Unix one.
std::string wine_user() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(wine_prefix() / "drive_c" / "users", ec)) {
    const auto name = entry.path().filename().string();
    if (name != "Public" && fs::is_directory(entry.path() / "AppData" / "Local")) return name;
  }
  return env("USER");
}

fs::path user_programs() {
  return wine_prefix() / "drive_c" / "users" / wine_user() / "AppData" / "Local" / "Programs";
}

std::string user_programs_on_windows() {
  return "C:\\users\\" + wine_user() + "\\AppData\\Local\\Programs";
}

std::string windows_path(const fs::path& path) {
  std::string out = "Z:" + path.string();
  std::ranges::replace(out, '/', '\\');
  return out;
}

std::vector<std::string> console_lines(const std::string& text) {
  auto lines = lines_of(text);
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

ChildResult run_windows(const std::vector<std::string>& argv) {
  std::vector<std::string> command;
  std::istringstream emulator(env("KIOSK_WINE_EMULATOR"));
  for (std::string word; emulator >> word;) command.push_back(word);
  if (command.empty()) command.push_back("/usr/lib/wine/wine64");
  command.insert(command.end(), argv.begin(), argv.end());
  if (session_hung) return {.exit_status = -1, .err = "not started: a Windows program before it hung the Wine session"};
  auto result = run_child(command);
  if (result.hung) {
    end_hung_session();
    result.err += "\n" + argv.front() + " hung: killed after its guard, with the Wine session";
  }
  return result;
}

fs::path package_kiosk(const fs::path& dir, const std::string& version, const fs::path& program) {
  std::vector<std::string> command{PACKAGE_WINDOWS, "--version", version, "--output", dir.string()};
  if (!program.empty()) command.insert(command.end(), {"--program", program.string()});
  auto made = run_child(command);
  EXPECT_EQ(made.exit_status, 0) << made.err;
  auto lines = lines_of(made.out);
  return lines.empty() ? fs::path() : fs::path(lines.back());
}

ChildResult install_passive(const fs::path& package) {
  return run_windows({"msiexec", "/i", windows_path(package), "/passive"});
}

ChildResult install_quiet(const std::filesystem::path& package) {
  return run_windows({"msiexec", "/i", windows_path(package), "/qn"});
}

constexpr const char* kWebView2Key =
    "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

void register_webview2_stand_in() {
  auto added = run_windows({"reg", "add", kWebView2Key, "/v", "pv", "/t", "REG_SZ", "/d", "120.0.2210.91", "/f"});
  EXPECT_EQ(added.exit_status, 0) << added.err;
}

void remove_webview2_stand_in() {
  run_windows({"reg", "delete", kWebView2Key, "/f"});
}

std::vector<InstalledProduct> installed_kiosks() {
  std::vector<InstalledProduct> all;
  // A per-user product is listed in the user's registry on Windows; Wine lists it for the machine.
  for (const char* hive : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
    const std::string key = std::string(hive) + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    const std::string root = key + "\\";
    auto listed = run_windows({"reg", "query", key, "/s"});
    // The user's list exists only once something was installed for the user.
    if (std::string_view(hive) == "HKEY_LOCAL_MACHINE") EXPECT_EQ(listed.exit_status, 0) << listed.err;
    bool in_hive = false;
    for (const auto& line : console_lines(listed.out)) {
      std::string value;
      if (line.starts_with(root)) {
        all.push_back({line.substr(root.size()), "", ""});
        in_hive = true;
      } else if (in_hive && value_of(line, "DisplayName", value)) {
        all.back().name = value;
      } else if (in_hive && value_of(line, "DisplayVersion", value)) {
        all.back().version = value;
      }
    }
  }
  std::erase_if(all, [](const InstalledProduct& product) { return product.name != "velmora-kelto"; });
  return all;
}

void uninstall_kiosks() {
  for (const auto& product : installed_kiosks()) {
    // Quiet: a removal that goes wrong must answer its status, not wait on a dialog.
    auto removed = run_windows({"msiexec", "/x", product.code, "/qn"});
    EXPECT_EQ(removed.exit_status, 0) << "could not remove " << product.code << ": " << removed.err;
  }
}

bool installer_running() {
  const std::string own_prefix = "WINEPREFIX=" + wine_prefix().string();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const auto pid = entry.path().filename().string();
    if (pid.empty() || !std::ranges::all_of(pid, [](unsigned char c) { return std::isdigit(c); })) continue;
    // A process that ended meanwhile reads as empty.
    if (lower(read_file(entry.path() / "cmdline")).find("msiexec") == std::string::npos) continue;
    std::istringstream vars(read_file(entry.path() / "environ"));
    for (std::string var; std::getline(vars, var, '\0');)
      if (var == own_prefix) return true;
  }
  return false;
}

std::vector<InstalledProduct> wait_for_installed_kiosk(const std::string& version,
                                                       std::chrono::steady_clock::duration limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (true) {
    auto products = installed_kiosks();
    const bool listed = std::ranges::any_of(products, [&](const auto& p) { return p.version == version; });
    if ((listed && !installer_running()) || session_hung || std::chrono::steady_clock::now() > give_up) return products;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace kiosk::test
