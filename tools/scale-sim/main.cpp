// A scale on a pseudo-terminal, for running and testing the kiosk without
// the hardware: answers weight and tare requests like the real scale.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <iostream>
#include <string>
#include <thread>

#include "replies.hpp"
#include "sim_options.hpp"

namespace {

struct Terminal {
  int master = -1;
  int slave = -1;  // held open so the master never sees a hang-up between commands
  std::string slave_path;
};

bool open_terminal(Terminal& t) {
  t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return false;
  const char* name = ptsname(t.master);  // NOLINT(concurrency-mt-unsafe): the simulator has one thread
  if (!name) return false;
  t.slave_path = name;
  t.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.slave < 0) return false;
  termios tio{};
  tcgetattr(t.slave, &tio);
  cfmakeraw(&tio);  // no echo of requests back to ourselves before the kiosk opens
  tcsetattr(t.slave, TCSANOW, &tio);
  return true;
}

bool make_link(const std::string& link, const std::string& target) {
  struct stat st {};
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::cerr << "scale-sim: " << link << " exists and is not a link\n";
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::cerr << "scale-sim: cannot link " << link << ": " << std::generic_category().message(errno) << "\n";
    return false;
  }
  return true;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto options = scale_sim::parse_options(argc, argv);
  if (options && options->help) {
    std::cout << scale_sim::usage_text;
    return 0;
  }
  if (!options) {
    std::cerr << "scale-sim: " << options.error() << "\n" << scale_sim::usage_text;
    return 2;
  }

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  int signals = signalfd(-1, &stop_signals, SFD_CLOEXEC);

  Terminal terminal;
  if (!open_terminal(terminal)) {
    std::cerr << "scale-sim: cannot open a pseudo-terminal: " << std::generic_category().message(errno) << "\n";
    return 1;
  }
  if (!options->link.empty() && !make_link(options->link, terminal.slave_path)) return 1;

  std::cout << "scale-sim ready on " << (options->link.empty() ? terminal.slave_path : options->link) << std::endl;

  scale_sim::ScaleState scale(*options);
  std::string pending;
  // Programs under Wine start us detached, with no way to signal us: they
  // stop us by removing the link, through which nobody could reach us
  // anyway, or the lease file (Windows cannot name a file called COMn).
  auto gone = [](const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) != 0;
  };
  auto link_gone = [&] { return gone(options->link) || gone(options->lease); };
  const bool watched = !options->link.empty() || !options->lease.empty();
  for (;;) {
    pollfd fds[2] = {{terminal.master, POLLIN, 0}, {signals, POLLIN, 0}};
    int ready = poll(fds, 2, watched ? 100 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (link_gone()) break;
      continue;
    }
    if (fds[1].revents & POLLIN) break;
    if (!(fds[0].revents & POLLIN)) continue;
    char buffer[256];
    ssize_t n = read(terminal.master, buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    while (auto request = scale_sim::take_request(pending)) {
      auto reply = scale.answer(*request);
      if (!reply) continue;
      if (options->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options->delay_ms));
      write_all(terminal.master, *reply);
    }
  }

  if (!options->link.empty()) unlink(options->link.c_str());
  return 0;
}
