// Latency of the history and notification reads over 100,000 kit-log
// entries and 5,000 kits, and the rate of kit-log posts from 8 threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "datetime.hpp"
#include "migrate.hpp"
#include "schema.hpp"
#include "service_process.hpp"
#include "sqlite_db.hpp"

using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

// The reads and posts below draw kit ids from 1 to kKits, so this must match the rows that fill
// inserts.
constexpr int kKits = 5000;
constexpr int kLogs = 100000;

// Fills the file directly: going through HTTP would measure the loader.
bool fill(const std::filesystem::path& db_path) {
  auto db = content::Database::open(db_path.string());
  if (!db) return false;
  // One transaction spans the whole load, since SQLite would otherwise commit each insert on its
  // own. An early return leaves before the commit.
  content::Transaction tx(*db);
  // The fixed seed gives each run the same kits and log types; only the timestamps move with the
  // clock.
  std::mt19937 rng(42);
  auto now = content::now_millis();
  for (int k = 1; k <= kKits; ++k) {
    auto stamp = content::format_instant(now - 90LL * 86400000);
    if (!db->run(
            "INSERT INTO kits (name, barcode, status_id, location_id, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?)",
            {"Kit " + std::to_string(k), "76656c6d" + std::to_string(100000 + k), std::int64_t{1 + k % 9},
             std::int64_t{1 + k % 5}, stamp, stamp}))
      return false;
  }
  // Neighbouring entries lie 77.76 s apart (90 days over 100,000), so the last day holds about
  // 1,111 entries and the last 30 days about 33,333.
  for (int i = 1; i <= kLogs; ++i) {
    // Spread over the last 90 days, newest last.
    auto stamp = content::format_instant(now - (static_cast<std::int64_t>(kLogs - i) * 90 * 86400000LL) / kLogs);
    std::int64_t kit = 1 + static_cast<std::int64_t>(rng() % kKits);
    std::int64_t type = 1 + static_cast<std::int64_t>(rng() % 11);
    if (!db->run("INSERT INTO kit_logs (kit_id, kitLogType_id, user_id, oldData, newData, createdAt, updatedAt) "
                 "VALUES (?, ?, 1, ?, ?, ?, ?)",
                 {kit, type, R"({"location":{"id":1}})", R"({"location":{"id":3}})", stamp, stamp}))
      return false;
    // Two of the 11 types get links, about 18,000 entries. Each is linked to all of locations 1 to
    // 5, so the notification read matches whichever location it asks for.
    if (type == 4 || type == 5) {
      // Taken before the link inserts, which would change the last inserted id.
      std::int64_t entry = db->last_insert_id();
      for (std::int64_t l = 1; l <= 5; ++l)
        if (!db->run("INSERT INTO link_kit_logs_notifyLocations (owner_id, target_id) VALUES (?, ?)", {entry, l}))
          return false;
    }
  }
  return static_cast<bool>(tx.commit());
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, because
// size() - 1 would wrap around.
void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  // The rank is rounded down: with 300 reads, p50 is index 149 (149.5) and p95 is index 284
  // (284.05).
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  std::printf("%-44s p50 %7.2f ms  p95 %7.2f ms  (%zu reads)\n", what, at(0.5), at(0.95), ms.size());
}

}  // namespace

int main() {
  // The process id keeps runs at the same time in separate directories.
  auto dir = std::filesystem::temp_directory_path() / ("content-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    // Schema and the test seed first, then the bulk history.
    ServiceProcess seeding({"--seed", "test"}, {}, dir);
    if (!seeding.ready()) {
      std::fprintf(stderr, "service did not start: %s\n", seeding.start().output.c_str());
      return 1;
    }
  }
  // The block above has ended the seeding process object's lifetime before fill opens the same
  // database.
  auto load_start = Clock::now();
  if (!fill(dir / "content.db")) {
    std::fprintf(stderr, "cannot fill the database\n");
    return 1;
  }
  std::printf("loaded %d kits and %d kit-log entries in %.1f s\n", kKits, kLogs,
              std::chrono::duration<double>(Clock::now() - load_start).count());

  ServiceProcess service({"--seed", "test"}, {}, dir);
  if (!service.ready()) return 1;
  std::mt19937 rng(7);
  auto since = content::format_instant(content::now_millis() - 30LL * 86400000);
  auto today = content::format_instant(content::now_millis() - 86400000LL);

  std::vector<double> history, notifications;
  auto c = service.client();
  for (int i = 0; i < 300; ++i) {
    // A kit has about 20 entries on average, some 7 of them within 30 days, so the page of 12 is
    // seldom full.
    std::string kit = std::to_string(1 + rng() % kKits);
    std::string q = "/api/kit-logs?populate=kit,kitLogType,user&filters[kit][id][$eq]=" + kit +
                    "&filters[createdAt][$gte]=" + since +
                    "&sort[0]=createdAt:desc&pagination[pageSize]=12&pagination[page]=1";
    // The clock starts after the query string is built, so only the request and its answer are
    // timed.
    auto start = Clock::now();
    auto res = c.Get(q.c_str(), service.key());
    history.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!res || res->status != 200) return 1;

    // The location cycles through 1 to 5, giving each 60 of the 300 reads.
    std::string n =
        "/api/kit-logs?populate=kit,location,kitLogType&filters[kit][$notNull]=true"
        "&filters[notifyLocations][$eq]=" +
        std::to_string(1 + i % 5) +
        "&filters[kitLogType][$in]=4&filters[kitLogType][$in]=5&filters[createdAt][$gte]=" + today +
        "&sort=createdAt:desc";
    start = Clock::now();
    res = c.Get(n.c_str(), service.key());
    notifications.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!res || res->status != 200) return 1;
  }
  report("kit history read (kit, 30 days, page of 12)", history);
  report("notification read (location, types, 1 day)", notifications);

  auto token = service.login("estoque", "estoque-senha");
  constexpr int kPosts = 2000, kThreads = 8;
  std::atomic<int> failures{0};
  // The same posts from THREADS writers; posts per second.
  auto post_rate = [&](int threads_used) {
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_used; ++t)
      threads.emplace_back([&, t, threads_used] {
        auto client = service.client();
        // Threads stride through the posts so that each index is sent once: of 8 threads, thread 0
        // takes 0, 8, 16 and so on, 250 posts each.
        for (int i = t; i < kPosts; i += threads_used) {
          kiosk::Json entry = {{"data",
                                {{"kit", std::to_string(1 + i % kKits)},
                                 {"kitLogType", "5"},
                                 {"newData", {{"location", {{"id", 3}}}}},
                                 {"notifyLocations", {1, 2, 3}},
                                 {"oldData", nullptr},
                                 {"user", "1"}}}};
          auto res = client.Post("/api/kit-logs", ServiceProcess::bearer(token), entry.dump(), "application/json");
          if (!res || res->status != 200) ++failures;
        }
      });
    // Joining before the clock is read makes the time run to the slowest thread's last post, and
    // keeps the captured locals alive while threads use them.
    for (auto& th : threads) th.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("kit-log posts: %d from %d threads in %.2f s = %.0f per second (%d failed)\n", kPosts, threads_used,
                seconds, kPosts / seconds, failures.load());
    return kPosts / seconds;
  };
  const double many = post_rate(kThreads);
  const double one = post_rate(1);
  // 1000 / rate turns posts per second into milliseconds per post: 500 per second prints 2.000.
  // With 8 writers this is elapsed time shared out, not one post's latency.
  std::printf("sheet|kit-log post, %d writers, per post|%.3f|ms|one writer|%.3f\n", kThreads, 1000 / many, 1000 / one);
  // The service works in this directory, so it is stopped before the files are removed.
  service.stop();
  std::filesystem::remove_all(dir);
  return 0;
}
