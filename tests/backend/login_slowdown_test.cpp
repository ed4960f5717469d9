// A burst of failed sign-ins is slowed: further tries are answered 429 with a
// Retry-After until the wait is over, for a known and an unknown user name
// alike; a success clears the count. Waits pass through the service's test
// clock, never through sleeping.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

class LoginSlowdown : public content_test::SharedService {
 protected:
  void SetUp() override { service->reset(); }
  static kiosk::Json descriptor(double value) { return kiosk::Json(std::vector<double>(128, value)); }

  struct Answer {
    int status = 0;
    int retry_after = 0;
  };
  Answer post(const std::string& path, const kiosk::Json& body) const {
    auto c = service->client();
    auto res = c.Post(path.c_str(), service->key(), body.dump(), "application/json");
    if (!res) return {};
    const std::string retry = res->get_header_value("Retry-After");
    return {res->status, retry.empty() ? 0 : std::stoi(retry)};
  }
  Answer password(const std::string& identifier, const std::string& secret) const {
    return post("/api/auth/local", {{"identifier", identifier}, {"password", secret}});
  }
  // Failed tries until one is held back; the answer that held it back.
  template <class Try>
  Answer fail_until_held(Try attempt, int free, int failed_status, int most) const {
    for (int n = 1; n <= most; ++n) {
      Answer a = attempt();
      if (n <= free) {
        EXPECT_EQ(a.status, failed_status) << "try " << n << " is one of the free ones";
        continue;
      }
      if (a.status == 429) return a;
      EXPECT_EQ(a.status, failed_status) << "try " << n;
    }
    ADD_FAILURE() << "no try was held back after " << most;
    return {};
  }
  void advance(int seconds) const {
    auto c = service->client();
    auto res = c.Post("/__test/clock", kiosk::Json{{"advanceSeconds", seconds}}.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
  }
};

TEST_F(LoginSlowdown, WrongPasswordsAreHeldBackAlikeForKnownAndUnknownNames) {
  for (const std::string name : {"estoque", "nobody"}) {
    SCOPED_TRACE(name);
    service->reset();
    // Four failures are checked at once; then the waits double from one second.
    Answer held = fail_until_held([&] { return password(name, "wrong"); }, 4, 400, 14);
    EXPECT_GE(held.retry_after, 1);
    // Another user at the same address is not held back.
    EXPECT_EQ(password("sala", "sala-senha").status, 200);
    advance(held.retry_after);
    if (name == "estoque") {
      EXPECT_EQ(password("estoque", "estoque-senha").status, 200);
      // The success cleared the count: the next failures are checked again.
      EXPECT_EQ(password("estoque", "wrong").status, 400);
      EXPECT_EQ(password("estoque", "wrong").status, 400);
    } else {
      EXPECT_EQ(password(name, "wrong").status, 400);
    }
    EXPECT_EQ(service->get("/api/kits/1").first, 200);
  }
}

TEST_F(LoginSlowdown, FailedFacesFromOneAddressAreHeldBackUntilAFaceMatches) {
  const kiosk::Json stranger = {{"descriptor", descriptor(0.9)}, {"location", 3}};
  const kiosk::Json rosto = {{"descriptor", descriptor(0.1)}, {"location", 3}};
  // An address may fail twenty times before it waits: many kiosks may share one.
  Answer held = fail_until_held([&] { return post("/api/face-auth", stranger); }, 21, 401, 40);
  EXPECT_GE(held.retry_after, 1);
  advance(held.retry_after);
  EXPECT_EQ(post("/api/face-auth", rosto).status, 200);
  // A face that matches takes back only its own try: the strangers' failures still count.
  Answer still = post("/api/face-auth", stranger);
  EXPECT_EQ(still.status, 429);
  advance(still.retry_after);
  EXPECT_EQ(post("/api/face-auth", stranger).status, 401);
  EXPECT_EQ(post("/api/face-auth", stranger).status, 429);
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

// Tries sent at once are counted as they are let through, not when their checks end.
TEST_F(LoginSlowdown, TriesSentAtOnceAreHeldBackAsTriesSentInTurn) {
  for (const std::string name : {"estoque", "nobody"}) {
    SCOPED_TRACE(name);
    service->reset();
    // In turn, until the name waits 16 s: a burst then takes far less than its wait, however busy the machine.
    Answer held = fail_until_held([&] { return password(name, "wrong"); }, 4, 400, 5);
    for (int expected = 1; expected < 16; expected *= 2) {
      EXPECT_EQ(held.retry_after, expected);
      advance(held.retry_after);
      EXPECT_EQ(password(name, "wrong").status, 400);
      held = password(name, "wrong");
    }
    ASSERT_EQ(held.retry_after, 16);
    advance(held.retry_after);
    constexpr int kAtOnce = 24;
    std::vector<Answer> answers(kAtOnce);
    {
      std::vector<std::jthread> tries;
      for (int n = 0; n < kAtOnce; ++n) tries.emplace_back([&, n] { answers[n] = password(name, "wrong"); });
    }
    int checked = 0, refused = 0;
    for (const auto& a : answers) {
      checked += a.status == 400;
      refused += a.status == 429;
    }
    // One try per wait, as one after another.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(refused, kAtOnce - 1);
    EXPECT_EQ(service->get("/api/kits/1").first, 200);
  }
}

TEST_F(LoginSlowdown, AnOwnSuccessDoesNotClearTheAddressForOtherNames) {
  // Twenty failures with twenty names: the address's free ones.
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(password("name" + std::to_string(n), "wrong").status, 400) << n;
  // The one trying them signs in with an account of their own.
  EXPECT_EQ(password("sala", "sala-senha").status, 200);
  EXPECT_EQ(password("name21", "wrong").status, 400);
  Answer held = password("name22", "wrong");
  EXPECT_EQ(held.status, 429);
  EXPECT_GE(held.retry_after, 1);
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

}  // namespace
