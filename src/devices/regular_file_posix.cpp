/*
 * Opens a path, accepts it only if it is a regular file, and then serves reads at given offsets
 * through pread, which leaves the descriptor's own position alone. The size is taken once, at
 * opening.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "devices/regular_file.hpp"

namespace kiosk {

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO put in the file's place opens at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::generic_category().message(errno));
  struct stat status {};
  // Asks the open descriptor, not the path, so the answer holds for the very file that will be
  // read, even if the name is replaced meanwhile.
  if (::fstat(fd, &status) != 0) {
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fail(std::generic_category().message(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  return RegularFile(fd, static_cast<std::uint64_t>(status.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<void> RegularFile::read_at(std::uint64_t offset, char* buffer, std::size_t length) const {
  while (length > 0) {
    // May return fewer bytes than asked: after 40 of 100, the next round asks for 60 at an offset
    // 40 higher.
    const ssize_t got = ::pread(static_cast<int>(handle_), buffer, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::generic_category().message(errno));
    // At the end of the file pread keeps returning 0, so without this exit the loop would never
    // finish.
    if (got == 0) return fail("the file became shorter while it was read");
    buffer += got;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace kiosk
