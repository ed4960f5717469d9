// A burst of failed sign-ins is slowed: further tries are answered 429 with a
// Retry-After until the wait is over, for a known and an unknown user name
// alike; a success clears the count. Waits pass through the service's test
// clock, never through sleeping.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
  // The same request sent from another loopback address (127.0.0.0/8 all reaches the service).
  Answer post_from(const std::string& from, const std::string& path, const kiosk::Json& body) const {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return {};
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    remote.sin_port = htons(static_cast<std::uint16_t>(service->port()));
    std::string answer;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
      const std::string text = body.dump();
      const std::string request =
          "POST " + path + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: " + service->key().begin()->second +
          "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(text.size()) +
          "\r\n\r\n" + text;
      if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(sock, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
      }
    }
    ::close(sock);
    Answer a;
    if (answer.size() < 12) return a;
    a.status = std::stoi(answer.substr(9, 3));
    if (auto at = answer.find("\r\nRetry-After: "); at != std::string::npos)
      a.retry_after = std::stoi(answer.substr(at + 15));
    return a;
  }
  Answer password_from(const std::string& from, const std::string& identifier, const std::string& secret) const {
    return post_from(from, "/api/auth/local", {{"identifier", identifier}, {"password", secret}});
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
  // A name that failed here waits for the address; one that did not is only paced, and checked.
  Answer held = password("name1", "wrong");
  EXPECT_EQ(held.status, 429);
  EXPECT_GE(held.retry_after, 1);
  EXPECT_EQ(password("name22", "wrong").status, 400);
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

// One client behind a shared address (a hospital's NAT) that keeps guessing holds back its own
// names there, never the other users' sign-ins: they are only paced.
TEST_F(LoginSlowdown, GuessesFromASharedAddressDoNotLockOutTheOtherKiosksBehindIt) {
  const std::string nat = "127.0.0.7";
  // Twenty-one names guessed from the address: past its free failures.
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(password_from(nat, "intruso" + std::to_string(n), "x").status, 400) << n;
  const kiosk::Json rosto = {{"descriptor", descriptor(0.1)}, {"location", 3}};
  int signed_in = 0, faces = 0;
  for (int round = 0; round < 5; ++round) {
    // The guesser's names wait for the address; it tries again each time the wait ends.
    const Answer held = password_from(nat, "intruso1", "x");
    EXPECT_EQ(held.status, 429) << round;
    advance(held.retry_after);
    EXPECT_EQ(password_from(nat, "intruso1", "x").status, 400) << round;
    // The kiosks behind the address are paced (a second apart at most), never refused.
    advance(1);
    signed_in += password_from(nat, "estoque", "estoque-senha").status == 200;
    advance(1);
    signed_in += password_from(nat, "sala", "sala-senha").status == 200;
    advance(1);
    faces += post_from(nat, "/api/face-auth", rosto).status == 200;
  }
  EXPECT_EQ(signed_in, 10);
  EXPECT_EQ(faces, 5);
}

// Guesses at one name from ever new addresses hold the name back everywhere it has not signed
// in, and are checked no more often than from one address; its own kiosk still signs it in.
TEST_F(LoginSlowdown, GuessesFromManyAddressesDoNotLockAUserOutOfTheirOwnKiosk) {
  const std::string kiosk = "127.0.0.5";
  ASSERT_EQ(password_from(kiosk, "sala", "sala-senha").status, 200);
  int checked = 0, own = 0;
  for (int n = 0; n < 15; ++n) {
    // 15 guesses over a minute, each from a new address.
    const Answer guess = password_from("127.0.1." + std::to_string(n + 1), "sala", "guess");
    EXPECT_TRUE(guess.status == 400 || guess.status == 429) << guess.status;
    checked += guess.status == 400;
    own += password_from(kiosk, "sala", "sala-senha").status == 200;
    advance(4);
  }
  EXPECT_EQ(own, 15);
  // Four checked at once, then the waits of 1, 2, 4, 8 and 16 s run out within the minute.
  EXPECT_LE(checked, 9);
  EXPECT_GE(checked, 4);
  // A new address still waits for the name.
  EXPECT_EQ(password_from("127.0.2.1", "sala", "sala-senha").status, 429);
}

}  // namespace
