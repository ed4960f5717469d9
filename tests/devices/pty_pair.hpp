#pragma once
// A pseudo-terminal pair standing in for a serial line: the test speaks on
// the master side, the code under test opens the slave by its path.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <string>

struct PtyPair {
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
    // Held open for the pair's life, as a simulator would, so the master
    // never sees a hang-up when the code under test closes its side.
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  ~PtyPair() {
    ::close(slave);
    ::close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool send(const std::string& bytes) { return ::write(master, bytes.data(), bytes.size()) == (ssize_t)bytes.size(); }

  // What has arrived, waiting up to WAIT for a first byte; empty if nothing.
  std::string receive(std::chrono::milliseconds wait) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0 || !(p.revents & POLLIN)) return "";
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  int master = -1;
  int slave = -1;
  std::string path;
};
