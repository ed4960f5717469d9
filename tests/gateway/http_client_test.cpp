#include "gateway/http_client.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/await.hpp"
#include "support/fake_backend.hpp"

namespace kiosk {
namespace {

using kiosk::testing::await;
using kiosk::testing::FakeBackend;

// A reply of the limit's size is read whole; one byte more fails with the client's error text
// (this server announces its lengths; devhost's tests cover a reply without one).
TEST(HttpClient, ReadsAReplyUpToTheLimitAndNoFurther) {
  FakeBackend server;
  constexpr std::size_t limit = 1000;
  const std::string at_limit = std::string(limit - 2, ' ') + "{}";
  server.on("GET", "/api/at", 200, at_limit);
  server.on("GET", "/api/over", 200, " " + at_limit);
  server.on("GET", "/api/refused-over", 404, " " + at_limit);
  Backend backend{std::make_shared<CurlLoop>(), server.base_url(), "key"};
  backend.max_reply_bytes = limit;
  auto client = create_http_client(backend, std::nullopt);
  ASSERT_TRUE(client) << client.error();
  const auto send = [&](const std::string& path) {
    return await<HttpReply>([&](Then<HttpReply> done) {
      client->send({.method = "GET", .url = server.base_url() + path}, std::move(done));
    });
  };

  auto read = send("/api/at");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->body, at_limit);
  for (const char* path : {"/api/over", "/api/refused-over"}) {
    auto over = send(path);
    ASSERT_FALSE(over) << path;
    EXPECT_EQ(over.error(),
              "error reading response body: the reply is larger than the 1000 bytes a content service's reply may have")
        << path;
  }
}

}  // namespace
}  // namespace kiosk
