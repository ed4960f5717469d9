#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kiosk::test {

struct ChildResult {
  int exit_status = -1;  // -1: killed by a signal or by the hang guard
  std::string out;
  std::string err;
  bool hung = false;  // killed by the hang guard
};

// Runs argv[0] (looked up on PATH) with the given arguments and no standard input, and collects
// both output streams. A child that hangs is killed after two minutes, so a
// broken build fails instead of stalling the suite. `extra_env` entries ("NAME=value") are
// added to this process's environment and win over its own. Under Wine the child is a Linux
// program of the build machine (minisign), so the paths it is given are host_path()s.
ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {});

// A path as the programs that run_child starts see it.
std::string host_path(const std::filesystem::path& path);

// Splits captured output into lines without their "\n".
std::vector<std::string> lines_of(const std::string& text);

}  // namespace kiosk::test
