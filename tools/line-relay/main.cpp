// A serial cable between two pseudo-terminals, for the tests that run under
// Wine: each end is linked at a path that a COM port of the Wine prefix
// points at, and bytes written to one end come out of the other unchanged.
// Wine starts Linux programs detached (no handle, no signals), and Windows
// cannot name a file called COMn, so the relay runs while its lease files
// exist: the test removes the lease when it is done (or after a quiet
// hour, if the test never got to). Then the links go too.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <string>

namespace {

struct End {
  int master = -1;
  int slave = -1;  // held open so the master never sees a hang-up between opens
  std::string link;
};

bool open_end(End& end, const char* link) {
  end.link = link;
  end.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (end.master < 0 || grantpt(end.master) != 0 || unlockpt(end.master) != 0) return false;
  const char* name = ptsname(end.master);  // NOLINT(concurrency-mt-unsafe): the relay has one thread
  if (!name) return false;
  std::string path = name;
  end.slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (end.slave < 0) return false;
  termios tio{};
  tcgetattr(end.slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(end.slave, TCSANOW, &tio);
  // The link is made last, so whoever sees it finds the end ready. A stale
  // link from an earlier run is replaced; anything else is left alone.
  std::string temporary = end.link + ".new";
  unlink(temporary.c_str());
  if (symlink(path.c_str(), temporary.c_str()) != 0) return false;
  return rename(temporary.c_str(), end.link.c_str()) == 0;
}

bool link_present(const End& end) {
  struct stat st {};
  return lstat(end.link.c_str(), &st) == 0;
}

bool pass(int from, int to) {
  char buffer[4096];
  ssize_t n = read(from, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EIO;
  ssize_t done = 0;
  while (done < n) {
    ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += w;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: line-relay LINK_A LINK_B LEASE...\n");
    return 2;
  }
  auto leased = [&] {
    for (int i = 3; i < argc; ++i) {
      struct stat st {};
      if (stat(argv[i], &st) != 0) return false;
    }
    return true;
  };
  End a, b;
  if (!open_end(a, argv[1]) || !open_end(b, argv[2])) {
    std::fprintf(stderr, "line-relay: %s\n", std::generic_category().message(errno).c_str());
    return 1;
  }
  constexpr int check_ms = 50;
  constexpr int quiet_limit_ms = 3600 * 1000;
  int quiet_ms = 0;
  while (leased() && link_present(a) && link_present(b) && quiet_ms < quiet_limit_ms) {
    pollfd fds[2] = {{a.master, POLLIN, 0}, {b.master, POLLIN, 0}};
    int ready = poll(fds, 2, check_ms);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      quiet_ms += check_ms;
      continue;
    }
    quiet_ms = 0;
    if ((fds[0].revents & POLLIN) && !pass(a.master, b.master)) break;
    if ((fds[1].revents & POLLIN) && !pass(b.master, a.master)) break;
  }
  unlink(a.link.c_str());
  unlink(b.link.c_str());
  return 0;
}
