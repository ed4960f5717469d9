#pragma once
#include <string_view>

namespace kiosk {

// The groups of a thermometer reading found in one line.
struct ReadingFields {
  std::string_view datetime, temp_int, temp_dec, hum_int, hum_dec;
};

enum class QuickMatch {
  reading,    // the line holds a reading; the fields are filled
  none,       // the line holds no reading
  undecided,  // the line has characters only the pattern engine judges (non-ASCII digits, say)
};

// The reading pattern's first match in a line made of ASCII and degree signs, found without the
// pattern engine: every part of the pattern is a fixed text or a run of digits ended by a
// non-digit, so at each start there is one way to match, and the first start that matches
// gives the engine's groups.
QuickMatch quick_reading_match(std::string_view line, ReadingFields& fields);

}  // namespace kiosk
