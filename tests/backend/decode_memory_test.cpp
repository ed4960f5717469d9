// Pictures that are small to send but large to decode, uploaded many at once,
// are all reduced and answered, and the service answers the next request: the
// decodes wait for memory instead of taking more than the service may hold.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "image_fixtures.hpp"
#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// 4096x4096 16-bit RGBA, one colour: about 130 KiB as a PNG, 128 MiB once decoded.
std::string deep_png() {
  (void)content_test::picture(1, 1, "png");  // starts libvips
  VipsImage* black = nullptr;
  VipsImage* deep = nullptr;
  void* buffer = nullptr;
  size_t length = 0;
  if (vips_black(&black, 4096, 4096, "bands", 4, nullptr) != 0) return {};
  const bool made = vips_cast(black, &deep, VIPS_FORMAT_USHORT, nullptr) == 0 &&
                    vips_pngsave_buffer(deep, &buffer, &length, "bitdepth", 16, "compression", 1, nullptr) == 0;
  if (deep) g_object_unref(deep);
  g_object_unref(black);
  if (!made) return {};
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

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
  const std::string png = deep_png();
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

}  // namespace
