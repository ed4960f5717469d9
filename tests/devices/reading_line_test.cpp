#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/pcre_pattern.hpp"
#include "devices/reading_line.hpp"

namespace {

// The reading pattern as the reader compiles it.
constexpr const char* kPattern =
    R"((?P<datetime>\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}),(?P<temp_int>\d+),(?P<temp_dec>\d+)℃,)"
    R"((?P<hum_int>\d+),(?P<hum_dec>\d+)%RH)";

// What the pattern engine finds in the line: the five groups joined by "|", or "none".
std::string engine_answer(const std::string& line) {
  auto pattern = kiosk::PcrePattern::compile(kPattern);
  EXPECT_TRUE(pattern.has_value());
  kiosk::PcrePattern::Matcher matcher(*pattern);
  if (!matcher.search(line)) return "none";
  std::string answer;
  for (const char* group : {"datetime", "temp_int", "temp_dec", "hum_int", "hum_dec"}) {
    answer += std::string(matcher.group(pattern->group_number(group))) + "|";
  }
  return answer;
}

std::string quick_answer(const std::string& line, kiosk::QuickMatch& kind) {
  kiosk::ReadingFields f;
  kind = kiosk::quick_reading_match(line, f);
  if (kind != kiosk::QuickMatch::reading) return "none";
  return std::string(f.datetime) + "|" + std::string(f.temp_int) + "|" + std::string(f.temp_dec) + "|" +
         std::string(f.hum_int) + "|" + std::string(f.hum_dec) + "|";
}

}  // namespace

// Plain-text lines are matched without the engine; the answer must be the engine's, group for group.
TEST(QuickReadingMatch, FindsWhatThePatternEngineFindsInPlainLines) {
  const std::vector<std::string> lines = {
      "2026-12-15 10:00:00,23,5\u2103,40,1%RH",
      "17,2026-12-15 10:00:00,23,5\u2103,40,1%RH,extra",
      "12026-12-15 10:00:00,23,5\u2103,40,1%RH",  // a longer year: the match starts one later
      "2026-12-15 10:00:00,23,5\u2103,40,1%RH 2027-01-01 00:00:00,1,2\u2103,3,4%RH",       // the first of two
      "2026-12-15 10:00:00,1,2,3\u2103,40,1%RH 2026-12-16 11:00:00,0007,0\u2103,9,99%RH",  // the first start fails
      "2026-12-15 10:00:00,23.5\u2103,40,1%RH",                                            // a point, not a comma
      "2026-12-15 10:00:00,23,5\u2103,40,1%R",                                             // cut short
      "2026-12-15 10:00:00,,5\u2103,40,1%RH",                                              // an empty whole part
      "2026-12-15 10:00:00,23,5\u2103,40,1%rh",
      "2026-12-15 10:00,23,5\u2103,40,1%RH",
      "2026-12-15T10:00:00,23,5\u2103,40,1%RH",
      "No.,Time,Temperature,Humidity",
      "\u2103,\u2103,%RH",
      "9999-99-99 99:99:99,99999999999999999999999,0\u2103,0,0%RH",
      "",
  };
  for (const auto& line : lines) {
    kiosk::QuickMatch kind;
    EXPECT_EQ(quick_answer(line, kind), engine_answer(line)) << line;
    EXPECT_NE(kind, kiosk::QuickMatch::undecided) << line;
  }
}

// Any other non-ASCII text goes to the engine, which alone knows what \d means there.
TEST(QuickReadingMatch, LeavesLinesWithOtherCharactersToTheEngine) {
  for (const std::string line : {"2026-12-15 10:00:00,\u0662\u0663,5\u2103,40,1%RH", "Temperatura média",
                                 "2026-12-15 10:00:00,23,5\u00B0C,40,1%RH"}) {
    kiosk::ReadingFields fields;
    EXPECT_EQ(kiosk::quick_reading_match(line, fields), kiosk::QuickMatch::undecided) << line;
  }
}
