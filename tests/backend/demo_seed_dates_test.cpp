// The demo hospital's surgeries lie where a newcomer expects them on the day it is seeded,
// whatever the hour and the weekday: what has started lies behind, what has not lies ahead,
// and each day of the week shown has surgeries.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "datetime.hpp"
#include "seed_loader.hpp"

namespace {

constexpr content::Millis kDay = 86'400'000;

kiosk::Json demo_records() {
  std::ifstream in(std::string(KIOSK_SOURCE_DIR) + "/backend/seed/demo.json");
  std::stringstream text;
  text << in.rdbuf();
  return kiosk::Json::parse(text.str())["records"];
}

// A seed field as an instant when loaded at `now`, or nothing when the record lacks it.
std::optional<content::Millis> instant(const kiosk::Json& record, const char* field, content::Millis now) {
  if (!record.contains(field) || record[field].is_null()) return std::nullopt;
  const auto& value = record[field];
  if (!value.is_object() || !value.contains("$date")) return content::parse_instant(value.get<std::string>());
  auto text = content::seed_date(value["$date"], now);
  EXPECT_TRUE(text) << record.dump();
  return content::parse_instant(text->get<std::string>());
}

class DemoSeedDates : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoSeedDates, FollowTheSeedingMoment) {
  const content::Millis now = *content::parse_instant(GetParam());
  const content::Millis today = now / kDay * kDay;
  const auto records = demo_records();
  const auto& surgeries = records["surgeries"];
  std::set<content::Millis> days_with_surgeries;
  bool under_way_today = false;
  for (const auto& surgery : surgeries) {
    SCOPED_TRACE(surgery["name"].get<std::string>());
    const auto start = instant(surgery, "startDate", now), end = instant(surgery, "endDate", now);
    const auto started = instant(surgery, "startedAt", now), ended = instant(surgery, "endedAt", now);
    ASSERT_TRUE(start && end);
    EXPECT_LT(*start, *end);
    if (started) {
      EXPECT_LE(*started, now) << "started after the seeding moment";
      EXPECT_GE(*started, *start - 3'600'000) << "started long before its planned start";
    } else if (!surgery.value("isCancelled", false)) {
      EXPECT_GT(*start, now) << "planned in the past, yet never started";
    }
    if (ended) {
      ASSERT_TRUE(started);
      EXPECT_LE(*ended, now);
      EXPECT_LT(*started, *ended);
    }
    if (started && !ended) {
      under_way_today = under_way_today || (*started >= today && *end > now);
    }
    if (!surgery.value("isCancelled", false)) days_with_surgeries.insert(*start / kDay * kDay);
  }
  EXPECT_TRUE(under_way_today) << "no surgery under way today";
  // The agenda's week starts on Sunday; 1970-01-01 was a Thursday.
  const content::Millis sunday = today - ((today / kDay + 4) % 7) * kDay;
  for (int weekday = 0; weekday < 7; ++weekday) {
    EXPECT_TRUE(days_with_surgeries.count(sunday + weekday * kDay)) << "no surgery on weekday " << weekday;
  }
}

// Early morning (the hour the fault was seen), midday on a Sunday, late on a Saturday.
INSTANTIATE_TEST_SUITE_P(Moments, DemoSeedDates,
                         ::testing::Values("2026-12-16T04:08:00Z", "2026-12-13T12:00:00Z", "2026-12-19T21:30:00Z",
                                           "2026-12-17T01:30:00Z"));

TEST(DemoSeedKits, NamesDoNotRepeatTheWordKitAndTheStockFillsMoreThanOneListPage) {
  const auto records = demo_records();
  int in_stock = 0;
  for (const auto& kit : records["kits"]) {
    const auto name = kit["name"].get<std::string>();
    EXPECT_NE(name.rfind("Kit", 0), 0u) << name;
    if (kit.value("location", 0) == 3) ++in_stock;
  }
  EXPECT_GT(in_stock, 12);  // a list page holds 12 cards
}

TEST(SeedDate, DaysAndTimeCountFromMidnightAndMinutesFromNow) {
  const content::Millis now = *content::parse_instant("2026-12-16T04:08:00Z");
  auto at = [&](const kiosk::Json& spec) { return content::seed_date(spec, now)->get<std::string>(); };
  EXPECT_EQ(at({{"days", 1}, {"time", "09:30"}}), "2026-12-17T09:30:00.000Z");
  EXPECT_EQ(at({{"days", -1}}), "2026-12-15T00:00:00.000Z");
  EXPECT_EQ(at({{"minutes", -55}}), "2026-12-16T03:13:00.000Z");
  EXPECT_FALSE(content::seed_date({{"time", "half past"}}, now));
  EXPECT_FALSE(content::seed_date(kiosk::Json(3), now));
}

}  // namespace
