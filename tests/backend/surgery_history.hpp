#pragma once
// A hospital's years of reservations written straight into a stored database:
// kits with their items, and surgeries of one to five kits each, a number of
// them a day, the latest a week ahead.
#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "sqlite_db.hpp"

namespace content_test {

struct SurgeryHistory {
  int kits = 100;
  int items_per_kit = 5;
  int surgeries = 15'000;
  int per_day = 15;
};

// The ids of the kits added. The database's schema must be in place (a service has started on it).
kiosk::Result<std::vector<std::int64_t>> add_surgery_history(content::Database& db, const SurgeryHistory& history);

}  // namespace content_test
