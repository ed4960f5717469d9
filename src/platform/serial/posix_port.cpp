/*
 * Opens a terminal device for one holder and moves bytes with poll-based waiting. Opening resolves
 * the path, takes the lock file, opens the device, locks the device itself, sets the exclusive
 * flag and only then configures the line. The port object returned owns both descriptor and lock
 * file, and gives them up when destroyed.
 */
#include "platform/serial/posix_port.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/port_lock.hpp"

namespace kiosk::serial {
namespace {

std::string errno_text(int err) {
  return std::generic_category().message(err);
}

class PosixPort final : public Port {
 public:
  PosixPort(int fd, PortLock lock, std::chrono::milliseconds timeout)
      : fd_(fd), lock_(std::move(lock)), timeout_(timeout) {}

  ~PosixPort() override {
    // The exclusive flag outlives us when another process (a simulator)
    // keeps the device open, so clear it for the next opener.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }

  Result<void> write_all(std::span<const std::byte> bytes) override {
    // A write may accept only part of the data, so done marks where the next one resumes. When the
    // driver's buffer is full, poll waits for room without a limit.
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, -1);
      } else {
        return fail(errno_text(n < 0 ? errno : EIO));
      }
    }
    // Waits until the driver has transmitted the output, not merely queued it.
    if (tcdrain(fd_) != 0 && errno != EINTR) return fail(errno_text(errno));
    return {};
  }

  Result<std::size_t> read(std::span<std::byte> buffer) override {
    using clock = std::chrono::steady_clock;
    // Fixed once for the whole call, so slowly arriving bytes do not extend it: with a 1000 ms
    // time-out and data at 300 ms, the next poll waits at most 700 ms.
    const auto deadline = clock::now() + timeout_;
    std::size_t got = 0;
    while (got < buffer.size()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return fail(errno_text(errno));
      }
      if (ready == 0) break;
      ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        continue;
      } else if (n < 0) {
        return fail(errno_text(errno));
      } else if (p.revents & (POLLHUP | POLLERR)) {
        // Hung up with nothing to read: waiting longer gives nothing.
        break;
      }
    }
    // A partly filled buffer counts as success; only a call that received nothing reports the
    // time-out.
    if (got == 0) return fail(timed_out_text);
    return got;
  }

 private:
  int fd_;
  // Members are destroyed after the destructor body, so the device is already closed when the lock
  // file is released.
  PortLock lock_;
  std::chrono::milliseconds timeout_;
};

Result<void> configure_line(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return fail(errno_text(errno));
  cfmakeraw(&tio);
  // CSIZE is a mask and must be cleared before CS8 is set. Clearing HUPCL keeps the last close
  // from lowering the modem lines.
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS | HUPCL);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at zero a read returns at once with whatever is there, leaving all timing to poll.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, B9600) != 0 || cfsetospeed(&tio, B9600) != 0) return fail(errno_text(errno));
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return fail(errno_text(errno));
  int lines = TIOCM_DTR | TIOCM_RTS;
  // ENOTTY and EINVAL are tolerated because some terminals, such as pseudo-terminals, have no
  // modem lines to drop.
  if (ioctl(fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) return fail(errno_text(errno));
  // Bytes left over from an earlier command would be taken for this reply.
  tcflush(fd, TCIFLUSH);
  return {};
}

}  // namespace

Result<std::unique_ptr<Port>> open_posix_port(const std::string& name, const OpenOptions& options) {
  char resolved[PATH_MAX];
  // Resolving links first gives every alias of a device the same lock file name.
  if (!realpath(name.c_str(), resolved)) return fail(errno_text(errno));

  auto lock = PortLock::acquire(resolved);
  if (!lock) return fail(lock.error());

  // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
  // from becoming the controlling terminal.
  int fd = ::open(resolved, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  // Callers build the text before this closes the descriptor, so close cannot disturb the errno
  // they report. The lock file is released as the function returns.
  auto close_with = [fd](std::string text) {
    ::close(fd);
    return fail(std::move(text));
  };
  if (!isatty(fd)) return close_with("Not a serial port");
  // Locked before the exclusive flag is set, so a refused open never clears
  // the flag of whoever holds the port.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    return close_with(err == EWOULDBLOCK ? "Port is in use" : errno_text(err));
  }
  if (ioctl(fd, TIOCEXCL) != 0) return close_with(errno_text(errno));
  if (auto configured = configure_line(fd); !configured) {
    // No port object exists yet whose destructor would clear the flag.
    ioctl(fd, TIOCNXCL);
    return close_with(configured.error());
  }
  return std::unique_ptr<Port>(new PosixPort(fd, std::move(*lock), options.read_timeout));
}

}  // namespace kiosk::serial
