/*
 * Checks that CurlLoop finishes the transfers handed to it, with which result and on which thread.
 * A Probe wraps one easy handle and reports an Outcome through a future, which a test must take
 * before add() because ownership of the probe goes with that call. FakeBackend supplies the
 * replies, and some tests hold a reply back with a promise to keep a transfer running while the
 * loop times it out or goes away.
 */
#include "gateway/curl_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_backend.hpp"

namespace kiosk {
namespace {

using namespace std::chrono_literals;
using kiosk::testing::FakeBackend;

struct Outcome {
  CURLcode result = CURLE_OK;
  long status = 0;
  std::thread::id thread;
  bool during_add = false;  // while the thread that handed it in was inside add()
};

// Set by a test around its own add() calls.
thread_local bool t_adding = false;

// A GET whose finish reports its result once through a future.
class Probe final : public CurlTransfer {
 public:
  explicit Probe(const std::string& url, std::function<void(Outcome)> then = nullptr)
      : easy_(curl_easy_init()), then_(std::move(then)) {
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which is needed when transfers run on
    // several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Without a write function curl prints the body to standard output. Returning the full size
    // tells it that everything was taken; a smaller number would fail the transfer. The plus sign
    // makes the lambda a plain function pointer, which a variadic call needs.
    curl_easy_setopt(
        easy_, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  }
  ~Probe() override { curl_easy_cleanup(easy_); }

  CURL* handle() const override { return easy_; }
  void finish(CURLcode result) override {
    // t_adding is thread local, so this reads the flag of the thread that runs finish(). On the
    // loop's own thread it is false even while a test is inside add().
    Outcome outcome{result, 0, std::this_thread::get_id(), t_adding};
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &outcome.status);
    // The callback runs before the promise is set, so whatever it assigned can be read as soon as
    // the future is ready.
    if (then_) then_(outcome);
    promise_.set_value(outcome);  // a second finish would throw here
  }
  CURL* easy() { return easy_; }
  std::future<Outcome> outcome() { return promise_.get_future(); }

 private:
  CURL* easy_;
  std::function<void(Outcome)> then_;
  std::promise<Outcome> promise_;
};

// The limit only keeps a broken build from hanging.
Outcome wait(std::future<Outcome>& future) {
  if (future.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "transfer never finished";
    // Returns a failed outcome instead of calling get(), which would block for as long as the
    // promise stays unset.
    return {CURLE_FAILED_INIT, 0, {}};
  }
  return future.get();
}

// A transfer is finished on the loop thread, or on the thread handing it in
// before add() returns, never on that thread later.
TEST(CurlLoop, FinishesEachTransferOnceWithItsResult) {
  FakeBackend server;
  server.on("GET", "/ok", 200, "{}");
  server.on("GET", "/missing", 404, "{}");
  struct Case {
    std::string url;
    CURLcode result;
    long status;
  };
  // A 404 still counts as CURLE_OK, because curl treats an HTTP error status as a completed
  // transfer unless told otherwise. The refused connection never gets a reply, so its status stays
  // 0.
  const Case cases[] = {
      {server.base_url() + "/ok", CURLE_OK, 200},
      {server.base_url() + "/missing", CURLE_OK, 404},
      {"http://127.0.0.1:1/", CURLE_COULDNT_CONNECT, 0},
  };
  CurlLoop loop;
  for (const auto& c : cases) {
    auto probe = std::make_unique<Probe>(c.url);
    auto future = probe->outcome();
    t_adding = true;
    loop.add(std::move(probe));
    t_adding = false;
    const Outcome outcome = wait(future);
    EXPECT_EQ(outcome.result, c.result) << c.url;
    EXPECT_EQ(outcome.status, c.status) << c.url;
    if (outcome.thread == std::this_thread::get_id()) {
      EXPECT_TRUE(outcome.during_add) << c.url;
    }
  }
}

TEST(CurlLoop, KeepsCurlsOwnTimeouts) {
  FakeBackend server;
  std::promise<void> release;
  server.on("GET", "/held", {{200, "{}", {}, release.get_future().share()}});
  CurlLoop loop;
  auto probe = std::make_unique<Probe>(server.base_url() + "/held");
  // The reply is held until after the outcome has arrived, so only this 100 ms limit can end the
  // transfer.
  curl_easy_setopt(probe->easy(), CURLOPT_TIMEOUT_MS, 100L);
  auto future = probe->outcome();
  loop.add(std::move(probe));
  const Outcome outcome = wait(future);
  release.set_value();
  EXPECT_EQ(outcome.result, CURLE_OPERATION_TIMEDOUT);
}

TEST(CurlLoop, CutsOffTransfersStillRunningWhenItGoesAway) {
  FakeBackend server;
  std::promise<void> release;
  server.on("GET", "/held", {{200, "{}", {}, release.get_future().share()}});
  std::future<Outcome> future;
  {
    // Leaving this block destroys the loop while the reply is still held. The future lives outside
    // it, so the outcome can be read afterwards.
    CurlLoop loop;
    auto probe = std::make_unique<Probe>(server.base_url() + "/held");
    future = probe->outcome();
    loop.add(std::move(probe));
  }
  const Outcome outcome = wait(future);
  release.set_value();
  EXPECT_EQ(outcome.result, CURLE_ABORTED_BY_CALLBACK);
}

TEST(CurlLoop, TakesATransferHandedInFromAFinish) {
  FakeBackend server;
  server.on("GET", "/first", 200, "{}");
  server.on("GET", "/second", 201, "{}");
  CurlLoop loop;
  std::future<Outcome> second;
  // The callback calls add() from inside finish(), so the loop must not hold anything there that
  // add() waits for. It sets second before the first future becomes ready, which makes the later
  // wait on second valid.
  auto first = std::make_unique<Probe>(server.base_url() + "/first", [&](Outcome) {
    auto next = std::make_unique<Probe>(server.base_url() + "/second");
    second = next->outcome();
    loop.add(std::move(next));
  });
  auto first_future = first->outcome();
  loop.add(std::move(first));
  EXPECT_EQ(wait(first_future).status, 200);
  const Outcome outcome = wait(second);
  EXPECT_EQ(outcome.result, CURLE_OK);
  EXPECT_EQ(outcome.status, 201);
}

TEST(CurlLoop, TransfersHandedInFromManyThreadsEachFinishOnce) {
  FakeBackend server;
  server.on("GET", "/slow", {{200, "{}", 50ms}});
  server.on("GET", "/fast", 200, "{}");
  CurlLoop loop;
  constexpr int kThreads = 6;
  constexpr int kEach = 10;
  // Sized up front so that each thread writes only its own slots and no lock is needed: thread 2
  // with i = 3 fills slot 23.
  std::vector<std::future<Outcome>> futures(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto probe = std::make_unique<Probe>(server.base_url() + (i % 2 ? "/slow" : "/fast"));
        futures[t * kEach + i] = probe->outcome();
        loop.add(std::move(probe));
      }
    });
  }
  // Joining first makes sure that all 60 slots hold a future before they are read.
  for (auto& thread : threads) thread.join();
  for (auto& future : futures) {
    const Outcome outcome = wait(future);
    EXPECT_EQ(outcome.result, CURLE_OK);
    EXPECT_EQ(outcome.status, 200);
  }
}

}  // namespace
}  // namespace kiosk
