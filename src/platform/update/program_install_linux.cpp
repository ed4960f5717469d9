/*
 * Finds this process's executable and arguments, swaps a new executable into its place and starts
 * it. The update goes into a hidden temporary file in the same directory and is flushed, given its
 * permissions and closed before a rename puts it over the old program, so a failure before that
 * leaves the old program as it was. A scope guard removes the temporary file on those early
 * returns. Read the program's path before installing: once its file is replaced, /proc/self/exe
 * names a deleted one.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/update/program_install.hpp"

namespace kiosk::platform {
namespace {

std::unexpected<std::string> os_error(const std::string& what) {
  return fail(what + ": " + std::generic_category().message(errno));
}

// Closes the descriptor and removes the staged file unless it was moved into place.
class StagedFile {
 public:
  explicit StagedFile(std::string path) : path_(std::move(path)) {}
  ~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  std::string& path() { return path_; }
  int& fd() { return fd_; }
  void placed() { placed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

// A write may take only part of the bytes, so the span shrinks by what was taken: with 4 of 10
// written, the next round offers the last 6. A call interrupted by a signal is repeated.
Result<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error("could not write the update");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Result<InstalledProgram> running_program() {
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("could not find this program's file: " + ec.message());

  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  InstalledProgram program{executable, {}, {}};
  std::size_t start = 0;
  // A NUL ends each argument. Two in a row give an empty argument, which is kept so that the later
  // ones hold their positions.
  while (start < raw.size()) {
    auto end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    program.arguments.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (program.arguments.empty()) program.arguments.push_back(executable.string());
  return program;
}

Result<void> install_update_package(std::span<const std::uint8_t> package, const InstalledProgram& program) {
  const auto& target = program.executable;
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0) return os_error("could not read " + target.string());

  // Staged beside the program so that the rename stays on one file system.
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  StagedFile staged((dir / ("." + target.filename().string() + ".update-XXXXXX")).string());
  // mkstemp writes the chosen name over the X characters in the guard's own path, so cleanup and
  // rename use the real name.
  staged.fd() = ::mkstemp(staged.path().data());
  if (staged.fd() < 0) {
    staged.placed();  // nothing was created
    return os_error("could not create the update file in " + dir.string());
  }
  if (auto ok = write_all(staged.fd(), package); !ok) return ok;
  if (::fsync(staged.fd()) != 0) return os_error("could not flush the update");
  // mkstemp creates the file with mode 0600, so the old program's bits are carried over and
  // execute is added for everyone: 0644 becomes 0755.
  mode_t mode = (current.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH;
  if (::fchmod(staged.fd(), mode) != 0) return os_error("could not make the update executable");
  if (::close(staged.fd()) != 0) {
    // Linux releases the descriptor even when close fails; a second close in the destructor could
    // hit one that another thread has just opened.
    staged.fd() = -1;
    return os_error("could not close the update");
  }
  staged.fd() = -1;

  if (::rename(staged.path().c_str(), target.c_str()) != 0) return os_error("could not replace " + target.string());
  staged.placed();

  // The rename itself must survive a power cut.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

Result<void> restart_program(const InstalledProgram& program) {
  std::vector<char*> argv;
  argv.reserve(program.arguments.size() + 2);
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(program.executable.c_str()));
  // execv needs the closing null; the pointers before it borrow the strings in program, which must
  // live until the call.
  argv.push_back(nullptr);
  // A successful exec discards whatever is still in the stdio buffers.
  std::fflush(stdout);
  std::fflush(stderr);
  // The new program starts as a fresh start would: no device handles or
  // sockets of this one. Close-on-exec, so a failed exec keeps them.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(program.executable.c_str(), argv.data());
  return os_error("could not restart " + program.executable.string());
}

}  // namespace kiosk::platform
