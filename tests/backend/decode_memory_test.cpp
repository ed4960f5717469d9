// Pictures that are small to send but large to decode, uploaded many at once,
// are all reduced and answered, and the service answers the next request: the
// decodes wait for memory instead of taking more than the service may hold.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "image_fixtures.hpp"
#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// The service runs where memory is short: past this resident size every allocation fails, as on a loaded machine.
std::map<std::string, std::string> short_of_memory() {
  const char* own = std::getenv("ASAN_OPTIONS");  // NOLINT(concurrency-mt-unsafe): no thread sets it
  std::string options = own ? std::string(own) + ":" : "";
  options += "allocator_may_return_null=1:soft_rss_limit_mb=900:quarantine_size_mb=8";
  return {{"ASAN_OPTIONS", options}};
}

TEST(DecodeMemory, LargeDecodesUploadedAtOnceAreAllAnsweredAndTheServiceLives) {
  ServiceProcess service({"--seed", "test"}, short_of_memory());
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string token = service.login("estoque", "estoque-senha");
  ASSERT_FALSE(token.empty());
  const std::string png = content_test::deep_png();
  ASSERT_FALSE(png.empty());
  ASSERT_LT(png.size(), std::size_t{1024} * 1024);

  std::vector<std::future<std::pair<int, std::string>>> uploads;
  uploads.reserve(8);
  for (int i = 0; i < 8; ++i)
    uploads.push_back(std::async(std::launch::async, [&] {
      auto cl = service.client();
      cl.set_read_timeout(600);
      auto res = cl.Post("/api/kits?populate=photo", ServiceProcess::bearer(token),
                         httplib::MultipartFormDataItems{{"files.photo", png, "funda.png", "image/png"},
                                                         {"data", R"({"name":"Funda"})", "", ""}});
      return res ? std::pair(res->status, res->body) : std::pair(0, std::string());
    }));
  for (auto& u : uploads) {
    auto [status, body] = u.get();
    ASSERT_EQ(status, 200) << body.substr(0, 300);
    const auto photo = content_test::reply_json(body)["data"]["photo"];
    EXPECT_EQ(photo["width"], 4096);
    EXPECT_TRUE(photo["formats"].contains("thumbnail")) << photo.dump();
  }
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
}

// One user's burst of large decodes waits on upload workers of its own, a few requests at most
// (the rest are refused at once), and takes turns with the other users: a read or another user's
// photo does not wait for the burst to end.
TEST(DecodeMemory, OneUsersBurstOfLargeDecodesHoldsNoReadAndTakesTurnsWithOtherUsers) {
  ServiceProcess service({"--seed", "test"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string estoque = service.login("estoque", "estoque-senha");
  const std::string sala = service.login("sala", "sala-senha");
  ASSERT_FALSE(estoque.empty());
  ASSERT_FALSE(sala.empty());
  const std::string deep = content_test::deep_png();
  const std::string photo = content_test::picture(1152, 648, "png");
  ASSERT_FALSE(deep.empty());
  const auto upload = [&](const std::string& token, const std::string& png) {
    auto cl = service.client();
    cl.set_read_timeout(600);
    auto res = cl.Post("/api/kits", ServiceProcess::bearer(token),
                       httplib::MultipartFormDataItems{{"files.photo", png, "funda.png", "image/png"},
                                                       {"data", R"({"name":"Funda"})", "", ""}});
    if (!res) return std::pair(0, std::string());
    return std::pair(res->status, res->get_header_value("Retry-After"));
  };

  // More than the 16 workers that reads share: each waiting decode would hold one.
  constexpr int kBurst = 20;
  std::atomic<int> reduced{0}, refused{0};
  std::vector<std::jthread> burst;
  for (int n = 0; n < kBurst; ++n)
    burst.emplace_back([&] {
      auto [status, retry_after] = upload(estoque, deep);
      if (status == 200) ++reduced;
      if (status == 503 && !retry_after.empty()) ++refused;
    });
  // Eight of the user's requests wait or decode; the others are refused at once.
  while (refused + reduced < kBurst - 8) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(refused, kBurst - 8);
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
  EXPECT_LE(reduced, 1) << "the read waited for the decodes";
  // Another user's kiosk photo fits beside the burst's decode.
  EXPECT_EQ(upload(sala, photo).first, 200);
  EXPECT_LE(reduced, 1) << "the photo waited for the decodes";
  // Another user's large picture goes next, not after the burst.
  EXPECT_EQ(upload(sala, deep).first, 200);
  EXPECT_LE(reduced, 3) << "the picture waited behind the burst";
  service.stop();
}

}  // namespace
