// Sixteen writers of kit-log entries and kit saves for half a minute: every
// entry written reads back, no request meets a server error, and the service's
// resident memory does not keep growing (measured outside AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

constexpr int kWriters = 16;
constexpr auto kRunTime = std::chrono::seconds(30);

// VmRSS of a process in KiB; 0 when it cannot be read.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

[[maybe_unused]] double mean(std::vector<long>::const_iterator from, std::vector<long>::const_iterator to) {
  return static_cast<double>(std::accumulate(from, to, 0L)) / static_cast<double>(std::distance(from, to));
}

struct WriterTally {
  std::vector<std::int64_t> written;  // ids of the entries this writer created
  std::vector<std::string> faults;    // one line per request that went wrong
};

void write_for(const ServiceProcess& service, const std::string& token, int writer,
               std::chrono::steady_clock::time_point until, WriterTally& tally) {
  auto client = service.client();
  client.set_keep_alive(true);
  const auto user = ServiceProcess::bearer(token);
  const int kit = 1 + writer % 2;  // both seeded kits, each saved by eight writers at once
  for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
    const kiosk::Json entry = {
        {"data", {{"kit", kit}, {"kitLogType", 2}, {"user", 1}, {"newData", {{"writer", writer}, {"n", n}}}}}};
    auto created = client.Post("/api/kit-logs", user, entry.dump(), "application/json");
    if (!created || created->status != 200) {
      tally.faults.push_back("create: " + (created ? std::to_string(created->status) + " " + created->body
                                                   : httplib::to_string(created.error())));
      continue;
    }
    const auto id = kiosk::Json::parse(created->body)["data"]["id"].get<std::int64_t>();
    tally.written.push_back(id);

    auto read = client.Get(("/api/kit-logs/" + std::to_string(id)).c_str(), service.key());
    if (!read || read->status != 200) {
      tally.faults.push_back("read back " + std::to_string(id) + ": " +
                             (read ? std::to_string(read->status) : httplib::to_string(read.error())));
    } else {
      const auto data = kiosk::Json::parse(read->body)["data"];
      if (data["newData"] != entry["data"]["newData"])
        tally.faults.push_back("entry " + std::to_string(id) + " differs: " + data.dump());
    }

    const kiosk::Json save = {{"data", {{"doctor", "Dr. " + std::to_string(writer) + "-" + std::to_string(n)}}}};
    auto saved = client.Put(("/api/kits/" + std::to_string(kit)).c_str(), user, save.dump(), "application/json");
    if (!saved || saved->status != 200)
      tally.faults.push_back("kit save: " + (saved ? std::to_string(saved->status) + " " + saved->body
                                                   : httplib::to_string(saved.error())));
  }
}

TEST(ConcurrentWriters, EveryEntryReadsBackWithoutServerErrorsAndMemoryStaysFlat) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string token = service.login("estoque", "estoque-senha");
  ASSERT_FALSE(token.empty());
  const auto [before_status, before] = service.get("/api/kit-logs?pagination[pageSize]=0");
  ASSERT_EQ(before_status, 200);
  const auto seeded = before["meta"]["pagination"]["total"].get<std::int64_t>();

  const auto until = std::chrono::steady_clock::now() + kRunTime;
  std::vector<WriterTally> tallies(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] { write_for(service, token, w, until, tallies[static_cast<std::size_t>(w)]); });

  std::vector<long> rss;
  while (std::chrono::steady_clock::now() < until) {
    rss.push_back(resident_kib(service.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  for (auto& t : writers) t.join();

  std::set<std::int64_t> ids;
  std::size_t written = 0;
  for (const auto& tally : tallies) {
    for (const auto& fault : tally.faults) ADD_FAILURE() << fault;
    written += tally.written.size();
    ids.insert(tally.written.begin(), tally.written.end());
  }
  EXPECT_EQ(ids.size(), written) << "an id was handed out twice";
  EXPECT_GT(written, static_cast<std::size_t>(kWriters)) << "the writers barely ran";

  const auto [after_status, after] = service.get("/api/kit-logs?pagination[pageSize]=0");
  ASSERT_EQ(after_status, 200);
  EXPECT_EQ(after["meta"]["pagination"]["total"].get<std::int64_t>(), seeded + static_cast<std::int64_t>(written));

#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in its quarantine, so resident size says nothing about
  // leaks here; LeakSanitizer looks for those, and the regular build measures the growth.
  std::printf("concurrent writers: %zu entries (resident size not measured under AddressSanitizer)\n", written);
#else
  ASSERT_GE(rss.size(), 30u);
  ASSERT_GT(rss.front(), 0);
  const auto third = static_cast<std::ptrdiff_t>(rss.size() / 3);
  const double first = mean(rss.begin(), rss.begin() + third);
  const double last = mean(rss.end() - third, rss.end());
  // Caches fill during the first seconds; a leak per request would outgrow this many times over.
  EXPECT_LT(last, first * 1.5 + 32 * 1024)
      << "resident KiB: first third " << first << ", last third " << last << ", entries written " << written;
  std::printf("concurrent writers: %zu entries, resident KiB %.0f -> %.0f\n", written, first, last);
#endif
}

}  // namespace
