// /uploads/ serves the regular files of the media folder only: a link placed
// there is not followed, and a FIFO neither blocks the answer nor holds a worker.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shared_service.hpp"

// Named, not anonymous: the test files are compiled together, and others have helpers of these names.
namespace uploads_served {

class UploadsServed : public content_test::SharedService {};

TEST_F(UploadsServed, OnlyRegularFilesOfTheMediaFolder) {
  const auto media = service->dir() / "media";
  const auto outside = service->dir() / "outside.txt";
  std::ofstream(outside) << "not a media file";
  std::ofstream(media / "plain.txt") << "a media file";
  std::filesystem::create_symlink(outside, media / "link.txt");
  ASSERT_EQ(::mkfifo((media / "pipe.txt").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int status;
  };
  const Case cases[] = {{"link.txt", 404}, {"pipe.txt", 404}, {"plain.txt", 200}};
  auto client = service->client();
  client.set_read_timeout(10, 0);
  for (const auto& c : cases) {
    auto res = client.Get(std::string("/uploads/") + c.name);
    ASSERT_TRUE(res) << c.name << ": no answer";
    EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
    EXPECT_EQ(res->body.find("not a media file"), std::string::npos) << c.name;
  }
}

}  // namespace uploads_served
