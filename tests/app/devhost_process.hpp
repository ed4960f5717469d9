/*
 * Launches a child process with its output on a pipe and holds the constructor until the child
 * prints the line that names its port. From then on a background thread moves the pipe into a
 * string shared under a mutex, so the child does not stall on a full pipe. The destructor signals
 * the child, reaps it and then joins the thread.
 */
#pragma once
// Starts the devhost executable on a free loopback port for one test and stops
// it again; everything it writes is kept for inspection.
#ifdef _WIN32
#include "devhost_process_windows.hpp"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kiosk::testing {

class DevhostProcess {
 public:
  explicit DevhostProcess(std::vector<std::string> extra_args) {
    std::vector<std::string> args{KIOSK_DEVHOST_PATH, "--port", "0"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copies do not carry the close-on-exec flag, so the child keeps its two output
    // streams while both original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read end would not report end of file, and
    // wait_until_listening would block after an early exit.
    close(pipe_fds[1]);
    if (spawned != 0) {
      close(pipe_fds[0]);
      throw std::runtime_error("cannot start devhost");
    }
    read_fd_ = pipe_fds[0];
    if (!wait_until_listening()) {
      // The destructor does not run when a constructor throws, so the child is reaped and the pipe
      // closed here.
      int status = 0;
      waitpid(pid_, &status, 0);
      close(read_fd_);
      throw std::runtime_error("devhost ended before listening: " + output_);
    }
    drain_ = std::thread([this] { drain(); });
  }

  ~DevhostProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The drain loop ends at end of file, which follows the exit of the child.
    if (drain_.joinable()) drain_.join();
    close(read_fd_);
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

  // Reads until the ready line; a devhost that exits first ends the read.
  bool wait_until_listening() {
    char c;
    std::string line;
    while (read(read_fd_, &c, 1) == 1) {
      output_ += c;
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
    ssize_t n;
    while ((n = read(read_fd_, buffer, sizeof buffer)) > 0) {
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int read_fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string output_;
  std::thread drain_;
};

}  // namespace kiosk::testing
#endif
