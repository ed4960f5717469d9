// Uploaded files stay while a record holds them or a kit-log entry names them;
// a replaced photo, or one whose record is deleted, leaves the media folder
// with its reduced copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "image_fixtures.hpp"
#include "shared_service.hpp"

using content_test::picture;
using content_test::ServiceProcess;

namespace {

class MediaRetention : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
    rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  }
  static std::size_t media_files() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(service->dir() / "media")) ++n;
    return n;
  }
  // A new 800x600 photo (itself, thumbnail, small) for the record; the photo as answered.
  kiosk::Json upload(const std::string& method, const std::string& path, const std::string& data,
                     const httplib::Headers& as) const {
    auto c = service->client();
    httplib::MultipartFormDataItems items{{"files.photo", picture(800, 600, "png"), "foto", "image/png"},
                                          {"data", data, "", ""}};
    auto res =
        method == "PUT" ? c.Put(path + "?populate=photo", as, items) : c.Post(path + "?populate=photo", as, items);
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return res ? content_test::reply_json(res->body)["data"] : kiosk::Json();
  }
  static int served(const kiosk::Json& photo) {
    auto c = service->client();
    auto res = c.Get(photo["url"].get<std::string>());
    return res ? res->status : 0;
  }
  static void expect_gone(const kiosk::Json& photo, const std::string& what) {
    EXPECT_EQ(served(photo), 404) << what;
    for (const auto& [_, copy] : photo["formats"].items()) EXPECT_EQ(served(copy), 404) << what;
  }
  // The grace a let-go file has (a kit-log entry naming it follows its save) passes; the next write sweeps.
  void after_grace() const {
    auto c = service->client();
    auto res = c.Post("/__test/clock", R"({"advanceSeconds":600})", "application/json");
    ASSERT_TRUE(res && res->status == 200);
    ASSERT_EQ(service->send_json("PUT", "/api/kits/1", {{"data", kiosk::Json::object()}}, estoque).first, 200);
  }
  httplib::Headers estoque, rosto;
};

TEST_F(MediaRetention, APhotoNoRecordHoldsIsRemoved) {
  const std::size_t at_start = media_files();
  std::vector<kiosk::Json> photos;
  for (int n = 0; n < 5; ++n) photos.push_back(upload("PUT", "/api/kits/2", "{}", estoque)["photo"]);
  EXPECT_EQ(served(photos[0]), 200) << "kept for its grace";
  after_grace();
  EXPECT_EQ(media_files(), at_start + 3) << "five replacements keep the last photo only";
  for (int n = 0; n < 4; ++n) expect_gone(photos[n], "replaced photo " + std::to_string(n));
  EXPECT_EQ(served(photos[4]), 200);
  // Set to nothing, or its record deleted: gone too.
  auto item = upload("POST", "/api/items", R"({"name":"Tesoura"})", estoque);
  EXPECT_EQ(media_files(), at_start + 6);
  EXPECT_EQ(service
                ->send_json("PUT", "/api/items/" + std::to_string(item["id"].get<int>()),
                            {{"data", {{"photo", nullptr}}}}, estoque)
                .first,
            200);
  EXPECT_EQ(service->send_json("DELETE", "/api/kits/2", nullptr, estoque).first, 200);
  auto face = upload("POST", "/api/user-medias", R"({"user":3})", rosto);
  EXPECT_EQ(
      service->send_json("DELETE", "/api/user-medias/" + std::to_string(face["id"].get<int>()), nullptr, rosto).first,
      200);
  after_grace();
  expect_gone(item["photo"], "a photo set to null");
  expect_gone(photos[4], "a deleted kit's photo");
  expect_gone(face["photo"], "a deleted face record's photo");
  EXPECT_EQ(media_files(), at_start);
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

TEST_F(MediaRetention, AFileARecordOrAKitLogEntryStillNamesIsKept) {
  // A kit's photo that an edit's entry names, as the kit-log writer posts it with populate=photo.
  // The save replaces the photo first; the writer posts the entry after it.
  const auto before = service->get("/api/kits/1?populate=photo").second["data"]["photo"];
  const auto after = upload("PUT", "/api/kits/1", "{}", estoque)["photo"];
  auto [logged, entry] = service->send_json("POST", "/api/kit-logs",
                                            {{"data",
                                              {{"kit", "1"},
                                               {"kitLogType", "2"},
                                               {"oldData", {{"photo", before}}},
                                               {"newData", {{"photo", after}}},
                                               {"user", "1"}}}},
                                            estoque);
  ASSERT_EQ(logged, 200) << entry.dump();
  upload("PUT", "/api/kits/1", "{}", estoque);
  after_grace();
  EXPECT_EQ(served(before), 200) << "named by the entry's oldData";
  EXPECT_EQ(served(after), 200) << "named by the entry's newData";
  // A file two records hold stays while one of them does.
  auto item = upload("POST", "/api/items", R"({"name":"Pinça"})", estoque);
  const auto shared = item["photo"];
  ASSERT_EQ(service->send_json("PUT", "/api/kit-items/1", {{"data", {{"photo", shared["id"]}}}}, estoque).first, 200);
  EXPECT_EQ(service
                ->send_json("PUT", "/api/items/" + std::to_string(item["id"].get<int>()),
                            {{"data", {{"photo", nullptr}}}}, estoque)
                .first,
            200);
  after_grace();
  EXPECT_EQ(served(shared), 200);
  EXPECT_EQ(service->send_json("PUT", "/api/kit-items/1", {{"data", {{"photo", nullptr}}}}, estoque).first, 200);
  after_grace();
  expect_gone(shared, "its last holder let it go");
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

}  // namespace
