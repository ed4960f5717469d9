// The browser suite's recorded reads (GETs, tests/backend/fixtures/browser-traffic.jsonl)
// for 8 passes from 50 kiosks at once against a fresh service per seed: each kiosk reads,
// in their recorded order, what one browser-test stack read. Prints the service's
// memory (VmRSS, VmHWM) and threads after the first pass and after the eighth,
// beside the same service idle after start-up.
//   bench_recorded_traffic [SERVICE_BINARY]
// SERVICE_BINARY (or KIOSK_CONTENT_SERVICE) is another build of kiosk-content-service
// to measure; this tree's by default.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include "process_status.hpp"
#include "recorded_traffic.hpp"
#include "traffic_replay.hpp"

using content_bench::status_figure;
using content_test::RecordedRequest;
using content_test::RecordedStack;
using content_test::ServiceProcess;
using content_test::TrafficReplay;

namespace {

constexpr int kKiosks = 50;
constexpr int kPasses = 8;
// The seeds most of the suite's files run on: the small test hospital and the demo hospital.
const std::vector<std::string> kSeeds = {"test", "demo"};

struct Figures {
  double rss_mib = 0, hwm_mib = 0;
  long threads = 0;
};

Figures figures_of(pid_t pid) {
  return {static_cast<double>(status_figure(pid, "VmRSS")) / 1024.0,
          static_cast<double>(status_figure(pid, "VmHWM")) / 1024.0, status_figure(pid, "Threads")};
}

// One pass: every kiosk reads its stack's reads once; the reads answered as recorded.
int pass(const std::vector<std::vector<const RecordedRequest*>>& reads,
         std::vector<std::unique_ptr<TrafficReplay>>& kiosks) {
  std::atomic<int> as_recorded{0};
  std::vector<std::thread> threads;
  for (int k = 0; k < kKiosks; ++k)
    threads.emplace_back([&, k] {
      for (const RecordedRequest* r : reads[static_cast<std::size_t>(k) % reads.size()])
        if (kiosks[static_cast<std::size_t>(k)]->send(*r).status == r->status) ++as_recorded;
    });
  for (auto& t : threads) t.join();
  return as_recorded;
}

bool bench_seed(const std::vector<RecordedStack>& stacks, const std::string& seed_name, const std::string& binary) {
  std::vector<std::vector<const RecordedRequest*>> reads;
  std::size_t per_pass = 0;
  for (const auto& stack : stacks) {
    if (stack.seed != seed_name) continue;
    std::vector<const RecordedRequest*> mine;
    for (const auto& r : stack.requests)
      if (r.method == "GET") mine.push_back(&r);
    if (mine.empty()) continue;
    reads.push_back(std::move(mine));
  }
  if (reads.empty()) return true;
  for (int k = 0; k < kKiosks; ++k) per_pass += reads[static_cast<std::size_t>(k) % reads.size()].size();

  const std::filesystem::path seed_path =
      std::filesystem::path(KIOSK_SOURCE_DIR) / "backend/seed" / (seed_name + ".json");
  // No test hooks: their request log would grow with the traffic.
  ServiceProcess service({"--seed", seed_path.string()}, {}, {}, binary);
  if (!service.ready()) {
    std::fprintf(stderr, "the service did not start: %s\n", service.start().output.c_str());
    return false;
  }
  const Figures idle = figures_of(service.pid());
  // Each user signs in once, before the passes: the reads are what is measured.
  std::vector<std::unique_ptr<TrafficReplay>> kiosks;
  for (int k = 0; k < kKiosks; ++k) kiosks.push_back(std::make_unique<TrafficReplay>(service, seed_path));
  kiosks.front()->sign_in_everyone();
  for (auto& kiosk : kiosks) kiosk->adopt_tokens(kiosks.front()->tokens());

  Figures first, last;
  int first_as_recorded = 0;
  for (int p = 1; p <= kPasses; ++p) {
    const int as_recorded = pass(reads, kiosks);
    if (p == 1) {
      first = figures_of(service.pid());
      first_as_recorded = as_recorded;
    }
  }
  last = figures_of(service.pid());

  std::printf(
      "%s seed: %zu browser-test stacks' reads, %zu reads a pass from %d kiosks, %d of the first pass's "
      "answered the recorded status\n",
      seed_name.c_str(), reads.size(), per_pass, kKiosks, first_as_recorded);
  std::printf("  %-22s %10s %10s %8s\n", "", "VmRSS MiB", "VmHWM MiB", "threads");
  std::printf("  %-22s %10.1f %10.1f %8ld\n", "idle after start-up", idle.rss_mib, idle.hwm_mib, idle.threads);
  std::printf("  %-22s %10.1f %10.1f %8ld\n", "after the first pass", first.rss_mib, first.hwm_mib, first.threads);
  std::printf("  %-22s %10.1f %10.1f %8ld\n", "after the eighth pass", last.rss_mib, last.hwm_mib, last.threads);
  std::printf("  ratio eighth / first: VmRSS %.3f, VmHWM %.3f, threads %.3f\n", last.rss_mib / first.rss_mib,
              last.hwm_mib / first.hwm_mib, static_cast<double>(last.threads) / static_cast<double>(first.threads));
  const std::string what = "backend: recorded reads, " + seed_name + " seed, " + std::to_string(kKiosks) + " kiosks, ";
  std::printf("sheet|%smemory after the first pass|%.1f|MiB|idle after start-up|%.1f\n", what.c_str(), first.rss_mib,
              idle.rss_mib);
  std::printf("sheet|%smemory after 8 passes|%.1f|MiB|after the first pass|%.1f\n", what.c_str(), last.rss_mib,
              first.rss_mib);
  std::printf("sheet|%speak memory after 8 passes|%.1f|MiB|after the first pass|%.1f\n", what.c_str(), last.hwm_mib,
              first.hwm_mib);
  std::printf("sheet|%sthreads after the first pass|%ld|threads|idle after start-up|%ld\n", what.c_str(), first.threads,
              idle.threads);
  std::printf("sheet|%sthreads after 8 passes|%ld|threads|after the first pass|%ld\n", what.c_str(), last.threads,
              first.threads);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = CONTENT_SERVICE_BINARY;
  if (const char* chosen = std::getenv("KIOSK_CONTENT_SERVICE"); chosen && *chosen) binary = chosen;
  if (argc > 1) binary = argv[1];
  const auto stacks = content_test::load_recording();
  if (!stacks) {
    std::fprintf(stderr, "%s\n", stacks.error().c_str());
    return 1;
  }
  std::printf("service: %s\n", binary.c_str());
  bool ok = true;
  for (const auto& seed : kSeeds) ok = bench_seed(*stacks, seed, binary) && ok;
  return ok ? 0 : 1;
}
