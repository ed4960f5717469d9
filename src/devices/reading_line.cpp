#include "devices/reading_line.hpp"

#include <cstdint>
#include <cstring>

namespace kiosk {
namespace {

constexpr std::string_view kDegrees = "\xE2\x84\x83";  // ℃

// The checks below run once or more per line of a long file: kept inline, since a call each would
// cost more than the checks themselves.
#define KIOSK_INLINE [[gnu::always_inline]] inline

bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// Compared byte by byte: the texts are a few bytes long.
KIOSK_INLINE bool holds_at(std::string_view line, std::size_t at, std::string_view expected) {
  if (line.size() - at < expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (line[at + i] != expected[i]) return false;
  }
  return true;
}

// Only ASCII and the degree sign: there \d means 0-9 alone.
bool plain_text(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    // Eight ASCII bytes at a time.
    while (at + 8 <= line.size()) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + at, sizeof word);
      if (word & 0x8080808080808080ull) break;
      at += 8;
    }
    if (at >= line.size()) break;
    if (static_cast<unsigned char>(line[at]) < 0x80) continue;
    if (!holds_at(line, at, kDegrees)) return false;
    at += kDegrees.size() - 1;
  }
  return true;
}

class Cursor {
 public:
  Cursor(std::string_view line, std::size_t at) : line_(line), at_(at) {}

  KIOSK_INLINE bool digits(std::size_t count) {
    if (line_.size() - at_ < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (!is_digit(line_[at_ + i])) return false;
    }
    at_ += count;
    return true;
  }
  // One or more digits, all of them.
  KIOSK_INLINE bool digit_run(std::string_view& run) {
    const std::size_t start = at_;
    while (at_ < line_.size() && is_digit(line_[at_])) ++at_;
    run = std::string_view(line_.data() + start, at_ - start);
    return at_ > start;
  }
  KIOSK_INLINE bool text(char expected) {
    if (at_ >= line_.size() || line_[at_] != expected) return false;
    ++at_;
    return true;
  }
  KIOSK_INLINE bool text(std::string_view expected) {
    if (!holds_at(line_, at_, expected)) return false;
    at_ += expected.size();
    return true;
  }
  KIOSK_INLINE std::size_t at() const { return at_; }

 private:
  std::string_view line_;
  std::size_t at_;
};

// \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},(\d+),(\d+)℃,(\d+),(\d+)%RH at `start`.
// The caller leaves room for the date and time.
KIOSK_INLINE bool match_at(std::string_view line, std::size_t start, ReadingFields& fields) {
  // The separators first: most starts fail there.
  const char* d = line.data() + start;
  if (d[4] != '-' || d[7] != '-' || d[10] != ' ' || d[13] != ':' || d[16] != ':') return false;
  Cursor c(line, start);
  if (!(c.digits(4) && c.text('-') && c.digits(2) && c.text('-') && c.digits(2) && c.text(' ') && c.digits(2) &&
        c.text(':') && c.digits(2) && c.text(':') && c.digits(2))) {
    return false;
  }
  fields.datetime = std::string_view(line.data() + start, c.at() - start);
  return c.text(',') && c.digit_run(fields.temp_int) && c.text(',') && c.digit_run(fields.temp_dec) &&
         c.text(kDegrees) && c.text(',') && c.digit_run(fields.hum_int) && c.text(',') && c.digit_run(fields.hum_dec) &&
         c.text("%RH");
}

}  // namespace

QuickMatch quick_reading_match(std::string_view line, ReadingFields& fields) {
  if (!plain_text(line)) return QuickMatch::undecided;
  // The shortest reading: 19 characters of date and time, then ",0,0℃,0,0%RH".
  constexpr std::size_t kShortest = 19 + 14;
  for (std::size_t start = 0; start + kShortest <= line.size(); ++start) {
    if (match_at(line, start, fields)) return QuickMatch::reading;
  }
  return QuickMatch::none;
}

}  // namespace kiosk
