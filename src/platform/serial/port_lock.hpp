#pragma once
#include <string>

#include "common/result.hpp"

namespace kiosk::serial {

// An advisory lock held in a lock file named after a device's resolved path.
// Unlike the terminal's exclusive flag it also keeps out a second opener
// running as root.
class PortLock {
 public:
  static Result<PortLock> acquire(const std::string& resolved_device_path);

  PortLock(PortLock&& other) noexcept;
  PortLock& operator=(PortLock&& other) noexcept;
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;
  ~PortLock();

 private:
  PortLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void release();

  int fd_ = -1;
  std::string path_;
};

// Where the lock file for a device lives: /run/lock when writable, else /tmp.
std::string lock_file_path(const std::string& resolved_device_path);

}  // namespace kiosk::serial
