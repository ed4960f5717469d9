#pragma once
#include <optional>
#include <string>

#include "common/result.hpp"

namespace kiosk {

// Reads a file line by line through an 8 KiB buffer. Lines end at a line
// feed, which is dropped together with a carriage return before it; the last
// line needs no line feed. Each line must be valid UTF-8.
class LineReader {
 public:
  static Result<LineReader> open(const std::string& path);

  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&&) = delete;
  LineReader(const LineReader&) = delete;
  ~LineReader();

  // The next line, nothing at the end of the file, or an error text.
  Result<std::optional<std::string>> next();

 private:
  explicit LineReader(int fd) : fd_(fd) {}
  Result<bool> fill();

  int fd_ = -1;
  char buffer_[8192];
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;
  std::size_t line_number_ = 0;
};

}  // namespace kiosk
