// Face records stay their own user's: no condition or order of any path
// reaches a field of one (its photo, the photo's name or address, its id, its
// existence), for the service key and every user alike, and no other record
// can be made to hold a face photo. The photo itself stays served by its
// unguessable name, as the header shows it.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

class FacePrivacy : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
    rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  }
  void expect_still_serving() const {
    auto [status, body] = service->get("/api/kits/1");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body["data"]["name"], "Kit Laparoscopia");
  }
  // Rosto's face photo, as rosto reads it.
  kiosk::Json own_photo() const {
    auto [status, body] = service->send_json("GET", "/api/user-medias/1?populate=photo", nullptr, rosto);
    EXPECT_EQ(status, 200) << body.dump();
    return body["data"]["photo"];
  }
  httplib::Headers estoque, rosto;
};

TEST_F(FacePrivacy, NoFilterOrSortReachesAFaceRecordThroughAnyPath) {
  const std::string url = own_photo()["url"];
  const std::string prefix = url.substr(0, 12);  // "/uploads/" and three characters of the name
  // Each would answer a yes or no about a face record (rosto's matches every one of them).
  const std::vector<std::string> queries = {
      "/api/users?filters[user_media][photo][url][$startsWith]=" + prefix,
      "/api/users?filters[user_media][photo][name][$notNull]=true",
      "/api/users?filters[user_media][id][$notNull]=true",
      "/api/users?filters[user_media][$notNull]=true",
      "/api/users?filters[user_media][$null]=false",
      "/api/users?filters[user_media]=1",
      "/api/users?filters[$or][0][user_media][id][$eq]=1",
      "/api/users?filters[$not][user_media][id][$null]=true",
      "/api/kit-logs?filters[user][user_media][photo][url][$startsWith]=" + prefix,
      "/api/locations?filters[users][user_media][id][$gt]=0",
      "/api/departments?filters[locations][users][user_media][photo][hash][$startsWith]=" + url.substr(9, 3),
      "/api/user-medias?filters[user][user_media][photo][url][$startsWith]=" + prefix,
      "/api/users?sort=user_media.id",
      "/api/kit-logs?sort=user.user_media.photo.url",
  };
  for (const auto& as : {service->key(), estoque, rosto}) {
    for (const auto& q : queries) {
      auto [status, body] = service->send_json("GET", q, nullptr, as);
      // The key reads no face record at all (403); everything else is an invalid parameter.
      const bool key_on_faces = q.starts_with("/api/user-medias") && as == service->key();
      EXPECT_EQ(status, key_on_faces ? 403 : 400) << q << ": " << body.dump();
      EXPECT_EQ(body.dump().find("rosto"), std::string::npos) << q;
      expect_still_serving();
    }
  }
  // What the page and the native side read about faces is still answered.
  auto [me_status, me] =
      service->send_json("GET", "/api/users/me?populate=user_media%2Cuser_media.photo%2Clocations", nullptr, rosto);
  ASSERT_EQ(me_status, 200) << me.dump();
  EXPECT_EQ(me["user_media"]["photo"]["url"], url);
  auto [own_status, own] = service->send_json("GET", "/api/user-medias?populate=photo", nullptr, rosto);
  EXPECT_EQ(own_status, 200) << own.dump();
  EXPECT_EQ(content_test::ids_of(own["data"]), std::vector<std::int64_t>{1});
  // The header shows the photo by its address, without a token.
  auto c = service->client();
  auto photo = c.Get(url.c_str());
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->status, 200);
}

TEST_F(FacePrivacy, NoOtherRecordCanBeMadeToHoldAFacePhoto) {
  const kiosk::Json photo = own_photo();
  const std::int64_t file = photo["id"];
  const auto kits_before = service->get("/api/kits/1?populate=photo").second["data"];
  const auto kit_photo_id = kits_before["photo"]["id"];
  struct Case {
    const char* what;
    std::string method, path;
    kiosk::Json data;
    const httplib::Headers* as;
  };
  const std::vector<Case> cases = {
      {"a kit's photo", "PUT", "/api/kits/1", {{"photo", file}}, &estoque},
      {"as an object", "PUT", "/api/kits/1", {{"photo", {{"id", file}}}}, &estoque},
      {"a new item's photo", "POST", "/api/items", {{"name", "x"}, {"photo", std::to_string(file)}}, &estoque},
      {"an item of a kit", "PUT", "/api/kit-items/1", {{"photo", file}}, &rosto},
      {"another user's face record", "POST", "/api/user-medias", {{"user", 1}, {"photo", file}}, &estoque},
  };
  for (const auto& k : cases) {
    auto [status, body] = service->send_json(k.method, k.path + "?populate=photo", {{"data", k.data}}, *k.as);
    EXPECT_EQ(status, 400) << k.what << ": " << body.dump();
    // Answered as a missing file: the face photo's address is not in the answer.
    EXPECT_EQ(body.dump().find(photo["url"].get<std::string>()), std::string::npos) << k.what;
    expect_still_serving();
  }
  const auto kits_after = service->get("/api/kits/1?populate=photo").second["data"];
  EXPECT_EQ(kits_after["photo"]["id"], kit_photo_id);
  // The face record keeps its own photo when it is written again.
  auto [same, kept] =
      service->send_json("PUT", "/api/user-medias/1?populate=photo", {{"data", {{"photo", file}}}}, rosto);
  EXPECT_EQ(same, 200) << kept.dump();
  EXPECT_EQ(kept["data"]["photo"]["id"], file);
}

}  // namespace
