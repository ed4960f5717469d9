/*
 * Runs the child through the Wine host-program helper and maps its outcome to the same result type
 * as the POSIX version.
 */
#include "support/child_process.hpp"

#include "support/temp_dir.hpp"
#include "wine/host_program.hpp"

namespace kiosk::test {

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  TempDir capture;
  std::vector<std::string> command;
  if (!extra_env.empty()) {
    // env sets the variables for this one command and then starts the program that follows them.
    command.push_back("env");
    command.insert(command.end(), extra_env.begin(), extra_env.end());
  }
  command.insert(command.end(), argv.begin(), argv.end());
  auto finished = host_program::run(command, capture.path());
  return ChildResult{finished.exit_status, std::move(finished.out), std::move(finished.err)};
}

std::string host_path(const std::filesystem::path& path) {
  return host_program::unix_path(path);
}

}  // namespace kiosk::test
