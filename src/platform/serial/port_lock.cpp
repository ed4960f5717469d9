/*
 * Keeps two holders off one device by means of flock on a lock file whose name is derived from the
 * device path. Acquiring opens the file, locks it without waiting and then confirms that the path
 * still leads to the same file. The resulting object owns the descriptor, and its destruction
 * removes the file and drops the lock.
 */
#include "platform/serial/port_lock.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiosk::serial {

std::string lock_file_path(const std::string& resolved_device_path) {
  std::string key;
  // Slashes become underscores to give one flat file name: /dev/ttyUSB0 ends up as
  // kiosk-serial_dev_ttyUSB0.lock.
  for (char c : resolved_device_path) key += (c == '/') ? '_' : c;
  const char* dir = (access("/run/lock", W_OK) == 0) ? "/run/lock" : "/tmp";
  return std::string(dir) + "/kiosk-serial" + key + ".lock";
}

Result<PortLock> PortLock::acquire(const std::string& resolved_device_path) {
  const std::string path = lock_file_path(resolved_device_path);
  // The holder unlinks the file before it unlocks, so a lock taken on a file
  // that is no longer the one at the path is stale: try again on the new one.
  for (int tries = 0; tries < 8; ++tries) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::string("Cannot create lock file: ") + std::generic_category().message(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return fail("Port is in use");
      return fail(std::string("Cannot lock port: ") + std::generic_category().message(err));
    }
    struct stat held {
    }, current{};
    // Device and inode numbers together identify a file, so equality proves the locked file is the
    // one now at the path.
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino) {
      return PortLock(fd, path);
    }
    ::close(fd);
  }
  return fail("Port is in use");
}

PortLock::PortLock(PortLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // A descriptor of -1 makes release() do nothing, so the moved-from object cannot unlink the new
  // owner's file.
  other.fd_ = -1;
}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

PortLock::~PortLock() {
  release();
}

void PortLock::release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kiosk::serial
