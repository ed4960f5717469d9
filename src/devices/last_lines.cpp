#include "devices/last_lines.hpp"

#include <algorithm>
#include <cstring>

namespace kiosk {
namespace {

// The last line feed among `length` bytes, or null.
const char* last_feed(const char* bytes, std::size_t length) {
#ifdef _WIN32
  // No memrchr in the Windows C library.
  for (std::size_t i = length; i > 0; --i) {
    if (bytes[i - 1] == '\n') return bytes + i - 1;
  }
  return nullptr;
#else
  return static_cast<const char*>(::memrchr(bytes, '\n', length));
#endif
}

}  // namespace

LastLines::LastLines(const RegularFile& file, std::uint64_t reach)
    // One byte more than the reach: the line feed before a line that begins within it.
    : file_(file),
      floor_(file.size() > reach ? file.size() - reach - 1 : 0),
      end_(file.size()),
      done_(file.size() == 0) {}

Result<std::optional<std::uint64_t>> LastLines::feed_before(std::uint64_t end) {
  while (end > floor_) {
    if (block_size_ == 0 || end <= block_offset_ || end > block_offset_ + block_size_) {
      // The block that ends at `end`, within reach.
      const std::uint64_t start = std::max(end > kBlock ? end - kBlock : 0, floor_);
      block_.resize(kBlock);
      block_size_ = static_cast<std::size_t>(end - start);
      block_offset_ = start;
      if (auto read = file_.read_at(start, block_.data(), block_size_); !read) return fail(read.error());
    }
    const std::size_t within = static_cast<std::size_t>(end - block_offset_);
    if (const char* feed = last_feed(block_.data(), within)) {
      return block_offset_ + static_cast<std::uint64_t>(feed - block_.data());
    }
    end = block_offset_;
  }
  return std::nullopt;
}

Result<std::optional<LastLines::Line>> LastLines::previous() {
  if (done_) return std::nullopt;
  // A final line feed ends the last line; no empty line follows it.
  if (end_ == file_.size()) {
    auto last = feed_before(end_);
    if (!last) return fail(last.error());
    if (*last && **last + 1 == end_) end_ = **last;
  }
  auto feed = feed_before(end_);
  if (!feed) return fail(feed.error());
  // No line feed within reach: the line begins before it, unless it is the file's first.
  if (!*feed && floor_ > 0) {
    done_ = true;
    return std::nullopt;
  }
  const std::uint64_t start = *feed ? **feed + 1 : 0;
  Line line;
  line.offset = start;
  const std::uint64_t length = end_ - start;
  if (length > kLongestLine) {
    line.too_long = true;
  } else {
    line.text.resize(static_cast<std::size_t>(length));
    if (start >= block_offset_ && end_ <= block_offset_ + block_size_) {
      std::memcpy(line.text.data(), block_.data() + (start - block_offset_), line.text.size());
    } else if (auto read = file_.read_at(start, line.text.data(), line.text.size()); !read) {
      return fail(read.error());
    }
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  }
  if (*feed) {
    end_ = **feed;
  } else {
    done_ = true;
  }
  return line;
}

}  // namespace kiosk
