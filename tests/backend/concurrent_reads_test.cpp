// A slow read (many case-blind conditions over long texts) does not hold up
// other reads: they are answered while it runs, and it answers what it
// matched.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

TEST(ConcurrentReads, PlainReadsAreAnsweredWhileSlowReadsRun) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string token = service.login("estoque", "estoque-senha");
  ASSERT_FALSE(token.empty());
  // Texts at their largest whose only match lies at their end: each condition reads a text whole.
  constexpr int kKits = 200;
  const std::string text = std::string(64 * 1024 - 8, 'a') + "Ultimo";
  for (int i = 0; i < kKits; ++i) {
    auto [status, body] = service.send_json("POST", "/api/kits",
                                            {{"data", {{"name", "Longo " + std::to_string(i)}, {"description", text}}}},
                                            ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200) << body.dump().substr(0, 200);
  }
  std::string slow_query = "/api/kits?pagination[pageSize]=1";
  for (int i = 0; i < 20; ++i)
    slow_query += "&filters[$and][" + std::to_string(i) + "][description][$containsi]=" + (i % 2 ? "ULTIMO" : "ltimo");

  auto slow = std::async(std::launch::async, [&] { return service.get(slow_query); });
  const auto running = [&] { return slow.wait_for(std::chrono::seconds(0)) != std::future_status::ready; };
  // The plain reads a kiosk sends, by the service key and by a user's token (whose check is a
  // read of its own), taken in turn.
  struct PlainRead {
    const char* path;
    bool user_token;
    const char* pointer;
    kiosk::Json expected;
  };
  const std::vector<PlainRead> plain = {{"/api/kits/1", false, "/data/name", "Kit Laparoscopia"},
                                        {"/api/kits/1", true, "/data/name", "Kit Laparoscopia"},
                                        {"/api/users/me", true, "/username", "estoque"},
                                        {"/api/config", true, "/data/id", 1}};
  auto client = service.client();
  int answered_meanwhile = 0;
  for (std::size_t turn = 0; running(); ++turn) {
    const auto& read = plain[turn % plain.size()];
    auto reply = client.Get(read.path, read.user_token ? ServiceProcess::bearer(token) : service.key());
    ASSERT_TRUE(reply) << read.path;
    ASSERT_EQ(reply->status, 200) << read.path << " " << reply->body.substr(0, 200);
    EXPECT_EQ(content_test::reply_json(reply->body).value(kiosk::Json::json_pointer(read.pointer), kiosk::Json()),
              read.expected)
        << read.path;
    if (running()) ++answered_meanwhile;
  }
  auto [status, body] = slow.get();
  ASSERT_EQ(status, 200) << body.dump().substr(0, 200);
  EXPECT_EQ(body["meta"]["pagination"]["total"], kKits);
  // Some pass while the slow request is read and planned (about ten, under the sanitizers);
  // while it reads, only a service whose reads do not wait for each other answers more.
  EXPECT_GE(answered_meanwhile, 40) << "plain reads answered while a slow read ran";
  EXPECT_EQ(service.get("/api/kits?filters[description][$containsi]=ULTIMO&pagination[pageSize]=0")
                .second["meta"]["pagination"]["total"],
            kKits);
}

}  // namespace
