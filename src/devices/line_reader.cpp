/*
 * Hands out a file's lines one at a time from a fixed buffer. next() consumes the bytes between
 * begin_ and end_ and calls fill() when the two meet, so a line longer than the buffer is pieced
 * together over several reads. The reader owns its descriptor and closes it when destroyed.
 */
#include "devices/line_reader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "devices/utf8.hpp"

namespace kiosk {

Result<LineReader> LineReader::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  return LineReader(fd);
}

LineReader::LineReader(LineReader&& other) noexcept
    : fd_(other.fd_), begin_(other.begin_), end_(other.end_), at_end_(other.at_end_), line_number_(other.line_number_) {
  std::memcpy(buffer_, other.buffer_, sizeof buffer_);
  // The source gives up the descriptor, so its destructor does not close the one now owned here.
  other.fd_ = -1;
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<bool> LineReader::fill() {
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    // A signal that interrupts the read is no failure; the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return n > 0;
  }
}

Result<std::optional<std::string>> LineReader::next() {
  if (at_end_) return std::nullopt;
  std::string line;
  bool any = false;
  for (;;) {
    if (begin_ == end_) {
      auto more = fill();
      if (!more) return fail(more.error());
      if (!*more) {
        at_end_ = true;
        // The end right after a line feed gives no extra empty line: "a\nb" and "a\nb\n" both
        // yield two lines.
        if (!any) return std::nullopt;
        break;
      }
    }
    any = true;
    const char* start = buffer_ + begin_;
    const void* feed = std::memchr(start, '\n', end_ - begin_);
    if (feed) {
      std::size_t len = static_cast<const char*>(feed) - start;
      line.append(start, len);
      begin_ += len + 1;
      break;
    }
    line.append(start, end_ - begin_);
    begin_ = end_;
  }
  ++line_number_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Checked on the whole line, since a character may be split between two fills. The line is
  // already consumed, so a call after this error goes on with the next one.
  if (auto bad = utf8_error(line))
    return fail("line " + std::to_string(line_number_) + " is not valid UTF-8: " + *bad);
  return line;
}

}  // namespace kiosk
