#pragma once
// The Wine prefix that scripts/wine-env made for this run, seen from a Linux
// test driver: Windows programs started in it, the kiosk's packages built and
// installed into it, and what its registry lists as installed.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace kiosk::test {

// An entry of the prefix's list of installed programs (the uninstall keys).
struct InstalledProduct {
  std::string code;  // the key's name: the product code
  std::string name;
  std::string version;
  bool operator==(const InstalledProduct&) const = default;
};

std::filesystem::path wine_prefix();
std::filesystem::path program_files();
// The prefix user's own program folder (%LOCALAPPDATA%\Programs), where the kiosk installs, and
// its Windows path.
std::filesystem::path user_programs();
std::string user_programs_on_windows();

// Wine shows the Linux root as drive Z:.
std::string windows_path(const std::filesystem::path& path);

// Output lines of a Windows console program, without their "\r\n".
std::vector<std::string> console_lines(const std::string& text);

// Starts a Windows program (a Windows path, or one on Wine's own path) with its arguments.
// One that outlives the hang guard is killed with the prefix's Wine session, and every later
// one then fails at once (ChildResult::hung tells the first).
ChildResult run_windows(const std::vector<std::string>& argv);

// The kiosk's installer of this Windows tree, made by scripts/package-windows in DIR; with PROGRAM,
// that file is packed as the kiosk's program.
std::filesystem::path package_kiosk(const std::filesystem::path& dir, const std::string& version,
                                    const std::filesystem::path& program = {});

// The WebView2 runtime's registration, as its installer leaves it for the machine (a stand-in:
// the runtime itself is not there), which the kiosk's installer asks for; and its removal.
void register_webview2_stand_in();
void remove_webview2_stand_in();

// msiexec /i PACKAGE /passive, waited for.
ChildResult install_passive(const std::filesystem::path& package);

// msiexec /i PACKAGE /qn, waited for. A refused package shows its message box in passive mode and
// waits for a click (under Wine, on no screen, holding up every other program of the wineserver);
// without a user interface msiexec answers the refusal's status instead.
ChildResult install_quiet(const std::filesystem::path& package);

// msiexec's status for an installation that failed (ERROR_INSTALL_FAILURE, 1603), as a Linux
// parent sees a Windows program's exit code: its low eight bits.
inline constexpr int kInstallFailedStatus = 1603 & 0xff;

// The installed products called velmora-kelto (listed for the machine or for the user).
std::vector<InstalledProduct> installed_kiosks();

// Removes every installed velmora-kelto product.
void uninstall_kiosks();

// Whether an msiexec of this prefix is running (one that a program started and left behind).
bool installer_running();

// Polls until installed_kiosks() holds a product of VERSION and, after that listing, no
// installer of the prefix runs (the listing is then final), or the limit passes; answers the
// last list read.
std::vector<InstalledProduct> wait_for_installed_kiosk(const std::string& version,
                                                       std::chrono::steady_clock::duration limit);

}  // namespace kiosk::test
