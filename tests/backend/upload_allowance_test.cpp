// A user's uploads may add only so much to the media folder in a day: past
// it a write is refused and stores nothing, other users still upload, a
// refused write takes nothing of the allowance, and a day later it is back.
#include <gtest/gtest.h>

#include <filesystem>

#include "service_process.hpp"

// Named, not anonymous: the test files are compiled together, and others have helpers of these names.
namespace upload_allowance {

using content_test::ServiceProcess;

std::size_t media_files(const ServiceProcess& s) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(s.dir() / "media")) ++n;
  return n;
}

// A 600 KiB file (no picture, so nothing is decoded) saved as kit 2's photo with `data`.
std::pair<int, std::string> save_photo(const ServiceProcess& s, const std::string& token,
                                       const std::string& data = "{}") {
  auto cl = s.client();
  auto res = cl.Put("/api/kits/2", ServiceProcess::bearer(token),
                    httplib::MultipartFormDataItems{{"files.photo", std::string(std::size_t{600} * 1024, 'x'),
                                                     "manual.bin", "application/octet-stream"},
                                                    {"data", data, "", ""}});
  return res ? std::pair{res->status, res->body} : std::pair{0, std::string("no answer")};
}

TEST(UploadAllowance, AUserUploadsAtMostTheDaysAllowance) {
  ServiceProcess service({"--seed", "test", "--test-hooks", "--upload-mib-per-day", "1"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string estoque = service.login("estoque", "estoque-senha");
  EXPECT_EQ(save_photo(service, estoque, R"({"status":999})").first, 400) << "a write refused for its data";
  EXPECT_EQ(save_photo(service, estoque).first, 200) << "the refused write took nothing";
  const std::size_t stored = media_files(service);
  const auto [status, body] = save_photo(service, estoque);
  EXPECT_EQ(status, 400) << body;
  EXPECT_NE(body.find("This user's uploads in the last 24 hours would pass 1 MiB"), std::string::npos) << body;
  EXPECT_EQ(media_files(service), stored) << "a refused upload left a file";
  EXPECT_EQ(save_photo(service, service.login("sala", "sala-senha")).first, 200) << "another user's allowance";
  auto cl = service.client();
  auto moved = cl.Post("/__test/clock", R"({"advanceSeconds":86400})", "application/json");
  ASSERT_TRUE(moved && moved->status == 200);
  const std::string next_day = service.login("estoque", "estoque-senha");
  EXPECT_EQ(save_photo(service, next_day).first, 200) << "a day later";
  EXPECT_EQ(save_photo(service, next_day).first, 400) << "the next day's allowance";
  service.reset();
  EXPECT_EQ(save_photo(service, service.login("estoque", "estoque-senha")).first, 200) << "after the test hooks' reset";
}

}  // namespace upload_allowance
