#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/result.hpp"

namespace kiosk {

// A regular file open for reading at any offset. Anything else under the name (a FIFO, a
// device) is refused without blocking: opening a FIFO for reading would wait for a writer.
// The opening and reading are the system's; each system's form has a file of its own.
class RegularFile {
 public:
  // The error text is the system's, or "not a regular file".
  static Result<RegularFile> open(const std::filesystem::path& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  ~RegularFile();

  // The size when the file was opened; a logger's later appends are not read.
  std::uint64_t size() const { return size_; }

  // Fills `length` bytes from `offset`, which must lie within size(); an error text when the
  // file cannot be read or has become shorter.
  Result<void> read_at(std::uint64_t offset, char* buffer, std::size_t length) const;

 private:
  RegularFile(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}

  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace kiosk
