// Prints:
// 1. 50 `get` calls at once against a loopback server that answers each after
//    200 ms: total wall time as a ratio to 200 ms (near 1 when nothing waits
//    for a thread of its own).
// 2. One `get` through the dispatcher and gateway against a bare libcurl
//    request to the same loopback server, as a ratio of mean times.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/thread_pool_runtime.hpp"
#include "support/fake_backend.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using kiosk::Json;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Issues `count` get calls through the dispatcher at once and waits for all.
double concurrent_gets(const kiosk::CommandBodies& bodies, kiosk::TaskRuntime& runtime, int count) {
  std::vector<std::future<bool>> answers;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    auto promise = std::make_shared<std::promise<bool>>();
    answers.push_back(promise->get_future());
    kiosk::PageCall call{"get", Json{{"input", {{"entity", "kits"}}}},
                         [promise](bool ok, Json) { promise->set_value(ok); }};
    kiosk::command_dispatcher(std::move(call), bodies, runtime);
  }
  int failed = 0;
  for (auto& answer : answers) failed += answer.get() ? 0 : 1;
  if (failed) std::printf("  (%d calls failed)\n", failed);
  return ms_since(start);
}

double mean_dispatched_get_ms(const kiosk::CommandBodies& bodies, kiosk::TaskRuntime& runtime, int rounds) {
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) concurrent_gets(bodies, runtime, 1);
  return ms_since(start) / rounds;
}

size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

double mean_bare_curl_ms(const std::string& url, int rounds) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) curl_easy_perform(easy);
  const double mean = ms_since(start) / rounds;
  curl_easy_cleanup(easy);
  return mean;
}

}  // namespace

int main() {
  kiosk::ThreadPoolRuntime runtime;

  {
    kiosk::testing::FakeBackend slow;
    slow.on("GET", "/api/kits", {{200, R"({"data":[]})", std::chrono::milliseconds(200)}});
    kiosk::CommandBodies bodies;
    kiosk::install_gateway_bodies(bodies, kiosk::NativeSettings{slow.base_url(), "bench-key", "", false});
    concurrent_gets(bodies, runtime, 1);  // warm up
    const double total = concurrent_gets(bodies, runtime, 50);
    std::printf("50 concurrent get, server delay 200 ms: %.1f ms total, ratio to 200 ms: %.2f\n", total, total / 200.0);
    std::printf("sheet|50 concurrent get, server delay 200 ms|%.1f|ms|one get's server delay|200\n", total);
  }

  {
    kiosk::testing::FakeBackend fast;
    fast.on("GET", "/api/kits", 200, R"({"data":[{"id":1,"name":"Kit"}]})");
    kiosk::CommandBodies bodies;
    kiosk::install_gateway_bodies(bodies, kiosk::NativeSettings{fast.base_url(), "bench-key", "", false});
    constexpr int kRounds = 300;
    mean_dispatched_get_ms(bodies, runtime, 20);
    mean_bare_curl_ms(fast.base_url() + "/api/kits?", 20);
    const double dispatched = mean_dispatched_get_ms(bodies, runtime, kRounds);
    const double bare = mean_bare_curl_ms(fast.base_url() + "/api/kits?", kRounds);
    std::printf("one get through the dispatcher: %.3f ms, bare libcurl: %.3f ms, ratio: %.2f\n", dispatched, bare,
                dispatched / bare);
    std::printf("sheet|one get through the dispatcher|%.3f|ms|bare libcurl|%.3f\n", dispatched, bare);
  }
  return 0;
}
