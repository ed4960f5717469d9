#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "devices/regular_file.hpp"

namespace kiosk {

// Reads a file's lines from the last to the first, through blocks read from the end, so the
// last lines cost the same however long the file is. Lines end at a line feed, which is
// dropped together with a carriage return before it; the last line needs no line feed.
// Only lines that begin within the file's last `reach` bytes are given, and nothing before
// them is read, so a search that finds nothing there costs no more than those bytes.
class LastLines {
 public:
  // A line longer than this is passed over unread: a reading is some 60 bytes.
  static constexpr std::size_t kLongestLine = std::size_t{64} * 1024;
  static constexpr std::size_t kBlock = std::size_t{64} * 1024;

  struct Line {
    std::string text;
    std::uint64_t offset = 0;  // of its first byte in the file
    bool too_long = false;     // longer than kLongestLine; `text` is then empty
  };

  LastLines(const RegularFile& file, std::uint64_t reach);

  // The line before the one given last, nothing once the first line within reach was given,
  // or an error text when the file cannot be read.
  Result<std::optional<Line>> previous();

 private:
  // The offset of the last line feed before `end` and within reach, or nothing; reads blocks
  // as it goes.
  Result<std::optional<std::uint64_t>> feed_before(std::uint64_t end);

  const RegularFile& file_;
  std::uint64_t floor_ = 0;  // the first byte read
  std::uint64_t end_ = 0;    // where the next line given ends (its line feed, or the file's end)
  bool done_ = false;
  std::vector<char> block_;
  std::uint64_t block_offset_ = 0;  // the file offset of block_[0]
  std::size_t block_size_ = 0;      // valid bytes in block_
};

}  // namespace kiosk
