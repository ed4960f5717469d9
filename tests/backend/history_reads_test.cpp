// Reads over a hospital's years of surgeries: the answer's byte budget counts
// what the answer weighs, so the reservation screen's read of every kit with
// its whole history is answered while its JSON stays within the budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "request_limits.hpp"
#include "service_process.hpp"
#include "sqlite_db.hpp"
#include "surgery_history.hpp"

using content_test::ServiceProcess;

namespace {

TEST(HistoryReads, EveryKitWithYearsOfSurgeriesIsAnsweredWhenItsJsonFitsTheBudget) {
  const auto dir = std::filesystem::temp_directory_path() / ("content-history-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removed(
      &dir, [](const std::filesystem::path* p) { std::filesystem::remove_all(*p); });
  {
    ServiceProcess schema({}, {}, dir);
    ASSERT_TRUE(schema.ready()) << schema.start().output;
  }
  {
    // 100 kits and over 3 years at 15 surgeries a day, of 1 to 5 kits each: some 24 MB of JSON.
    auto db = content::Database::open((dir / "content.db").string());
    ASSERT_TRUE(db);
    auto added = content_test::add_surgery_history(*db, {100, 5, 17'000, 15});
    ASSERT_TRUE(added) << added.error();
  }
  ServiceProcess service({}, {}, dir);
  ASSERT_TRUE(service.ready()) << service.start().output;
  auto c = service.client();
  c.set_read_timeout(120, 0);
  auto res =
      c.Get("/api/kits?populate=photo,kitItems,kitItems.photo,surgeries&pagination[pageSize]=100", service.key());
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body.substr(0, 300);
  // Well into the budget's range, yet within it.
  EXPECT_GT(res->body.size(), 16u << 20);
  EXPECT_LT(res->body.size(), content::kMaxAnswerBytes);
  // Each surgery counts its own kits, read once for the record.
  auto [status, surgeries] = service.get("/api/surgeries?populate=kits&pagination[pageSize]=100");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(surgeries["meta"]["pagination"]["total"], 17'000);
  for (const auto& surgery : surgeries["data"])
    EXPECT_EQ(surgery["kitsCount"], surgery["kits"].size()) << surgery["id"];
}

}  // namespace
