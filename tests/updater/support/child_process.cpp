/*
 * Starts a child with its output directed to files in a temporary folder, polls until it ends or
 * two minutes pass, then reads the files back. With files instead of pipes, a child can write a
 * lot without waiting for a reader. The folder goes when the call returns, so the output is copied
 * into the result first.
 */
#include "support/child_process.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

extern char** environ;

namespace kiosk::test {

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  TempDir capture;
  auto out_path = (capture / "out").string();
  auto err_path = (capture / "err").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The first of two entries for one name is the one read.
  std::vector<char*> env;
  for (const auto& entry : extra_env) env.push_back(const_cast<char*>(entry.c_str()));
  for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
  env.push_back(nullptr);

  ChildResult result;
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // The exit status stays -1 here, so callers that test for 0 also notice a program that could
    // not be started.
    result.err = "could not start " + argv[0];
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  // With WNOHANG, 0 means that the child is still running. The blocking wait after the kill
  // collects the dead child, so no zombie stays behind.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal has no exit code, and the -1 remains.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::string host_path(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace kiosk::test
