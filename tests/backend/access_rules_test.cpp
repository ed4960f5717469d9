// Who may read face records, who may write who signs in where, and the
// kit-log trail that no one rewrites. No condition or order of any path
// reaches a field of a face record (its photo, the photo's name or address,
// its id, its existence), and no other record can be made to hold a face
// photo; the photo stays served by its unguessable name, as the header shows
// it. Each refusal changes nothing, and the service answers the next ordinary
// request.
#include <gtest/gtest.h>

#include <optional>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

class AccessRules : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
    rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  }
  // An ordinary read still answered after whatever the test sent.
  void expect_still_serving() const {
    auto [status, body] = service->get("/api/kits/1");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body["data"]["name"], "Kit Laparoscopia");
  }
  static kiosk::Json descriptor(double value) { return kiosk::Json(std::vector<double>(128, value)); }
  // Rosto's face photo, as rosto reads it.
  kiosk::Json own_photo() const {
    auto [status, body] = service->send_json("GET", "/api/user-medias/1?populate=photo", nullptr, rosto);
    EXPECT_EQ(status, 200) << body.dump();
    return body["data"]["photo"];
  }
  httplib::Headers estoque, rosto;
};

// Which user may sign in where is written only by the create-user command.
TEST_F(AccessRules, NoRestWriteChangesWhoSignsInWhere) {
  // Each user's place ids.
  const auto who_where = [&] {
    std::vector<std::vector<std::int64_t>> out;
    const auto users = service->get("/api/users?populate=locations&sort=id").second;
    for (const auto& user : users["data"]) out.push_back(content_test::ids_of(user["locations"]));
    return out;
  };
  const auto before = who_where();
  ASSERT_EQ(before, (std::vector<std::vector<std::int64_t>>{{3}, {5}, {2, 3}}));
  const auto places_before = service->get("/api/locations?populate=users&sort=id").second["data"];
  struct Case {
    const char* what;
    std::string method, path;
    kiosk::Json data;
  };
  const std::vector<Case> cases = {
      {"give users a place", "PUT", "/api/locations/2", {{"users", {1, 3}}}},
      {"take every user away", "PUT", "/api/locations/3", {{"users", kiosk::Json::array()}}},
      {"as {id} objects with a name", "PUT", "/api/locations/5", {{"name", "Sala"}, {"users", {{{"id", 1}}}}}},
      {"clear with null", "PUT", "/api/locations/2", {{"users", nullptr}}},
      {"a new place with users", "POST", "/api/locations", {{"name", "Nova"}, {"users", {1}}}},
      {"a user's face through the user", "PUT", "/api/users/1", {{"user_media", 1}}},
  };
  for (const auto& c : cases) {
    auto [status, body] = service->send_json(c.method, c.path, {{"data", c.data}}, estoque);
    EXPECT_EQ(status, 403) << c.what << ": " << body.dump();
  }
  EXPECT_EQ(who_where(), before);
  EXPECT_EQ(service->get("/api/locations?populate=users&sort=id").second["data"], places_before);
  // The place itself is still written as before.
  auto [renamed, place] = service->send_json("PUT", "/api/locations/2", {{"data", {{"name", "Inspeção A"}}}}, estoque);
  EXPECT_EQ(renamed, 200) << place.dump();
  EXPECT_EQ(place["data"]["name"], "Inspeção A");
  EXPECT_EQ(who_where(), before);
  expect_still_serving();
}

TEST_F(AccessRules, FaceRecordsAreReadOnlyByTheirOwnUser) {
  struct Case {
    const char* what;
    std::string path;
    bool as_key;  // else estoque, who has no face
    int status;
  };
  // Face record 1 is rosto's.
  const std::vector<Case> refused = {
      {"list with the key", "/api/user-medias", true, 403},
      {"one with the key", "/api/user-medias/1", true, 403},
      {"another user's record", "/api/user-medias/1", false, 404},
      {"filter on a descriptor", "/api/user-medias?filters[descriptor][$contains]=0.1", false, 400},
      {"filter on a descriptor through users", "/api/users?filters[user_media][descriptor][$startsWith]=%5B0.1", true,
       400},
      {"sort on a descriptor", "/api/user-medias?sort=descriptor", false, 400},
  };
  for (const auto& c : refused) {
    auto [status, body] = service->send_json("GET", c.path, nullptr, c.as_key ? service->key() : estoque);
    EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
    EXPECT_EQ(body.dump().find("0.1,0.1"), std::string::npos) << c.what;
  }
  // Populated from elsewhere, another user's face record is not there.
  const std::vector<std::pair<std::string, httplib::Headers>> populated = {
      {"/api/users?populate=user_media&sort=id", service->key()},
      {"/api/users?populate=user_media&sort=id", estoque},
      {"/api/users/3?populate=user_media", estoque},
      {"/api/locations/2?populate[users][populate]=user_media", service->key()},
  };
  for (const auto& [path, headers] : populated) {
    auto [status, body] = service->send_json("GET", path, nullptr, headers);
    EXPECT_EQ(status, 200) << path;
    EXPECT_EQ(body.dump().find("descriptor"), std::string::npos) << path << ": " << body.dump();
    EXPECT_NE(body.dump().find("rosto"), std::string::npos) << path << " lost the user: " << body.dump();
  }
  // The owner reads their own record, descriptor and all: the page keeps it in its session.
  auto [own_status, own] = service->send_json("GET", "/api/user-medias?populate=photo", nullptr, rosto);
  ASSERT_EQ(own_status, 200) << own.dump();
  ASSERT_EQ(content_test::ids_of(own["data"]), std::vector<std::int64_t>{1});
  EXPECT_EQ(own["data"][0]["descriptor"].size(), 128u);
  EXPECT_EQ(own["meta"]["pagination"]["total"], 1);
  EXPECT_EQ(service->send_json("GET", "/api/user-medias/1", nullptr, rosto).first, 200);
  auto [none_status, none] = service->send_json("GET", "/api/user-medias", nullptr, estoque);
  EXPECT_EQ(none_status, 200);
  EXPECT_TRUE(none["data"].empty()) << none.dump();
  expect_still_serving();
}

// Another user's face record answers as an id no record has, whatever the request holds: a 403 told
// which ids are registered faces.
TEST_F(AccessRules, AnotherUsersFaceRecordAnswersAsAMissingOne) {
  const auto descriptor_of_1 = [&] {
    return service->send_json("GET", "/api/user-medias/1", nullptr, rosto).second["data"]["descriptor"];
  };
  const auto before = descriptor_of_1();
  ASSERT_EQ(before, descriptor(0.1));
  struct Case {
    const char* what;
    std::string method, query;
    kiosk::Json body;
  };
  // Each is sent for rosto's record 1 and for 999, which no record has.
  const std::vector<Case> cases = {
      {"read", "GET", "", nullptr},
      {"read with its photo and user", "GET", "?populate=photo%2Cuser", nullptr},
      {"change the descriptor", "PUT", "", {{"data", {{"descriptor", descriptor(-0.2)}}}}},
      {"take it over", "PUT", "", {{"data", {{"user", 1}}}}},
      {"a descriptor of the wrong size", "PUT", "", {{"data", {{"descriptor", kiosk::Json::array({0.1})}}}}},
      {"a photo no record has", "PUT", "", {{"data", {{"photo", 99999}}}}},
      {"delete", "DELETE", "", nullptr},
  };
  for (const auto& as : {estoque, service->key()}) {
    for (const auto& c : cases) {
      const auto theirs = service->send_json(c.method, "/api/user-medias/1" + c.query, c.body, as);
      const auto missing = service->send_json(c.method, "/api/user-medias/999" + c.query, c.body, as);
      EXPECT_EQ(theirs.first, missing.first) << c.what;
      EXPECT_EQ(theirs.second, missing.second) << c.what;
      expect_still_serving();
    }
    // A list named by the id answers the same empty page.
    const auto listed = [&](const std::string& id) {
      return service->send_json("GET", "/api/user-medias?filters[id][$eq]=" + id, nullptr, as);
    };
    EXPECT_EQ(listed("1"), listed("999"));
  }
  EXPECT_EQ(descriptor_of_1(), before);
  // The owner still reads and changes the record.
  auto [changed, body] =
      service->send_json("PUT", "/api/user-medias/1", {{"data", {{"descriptor", descriptor(0.2)}}}}, rosto);
  EXPECT_EQ(changed, 200) << body.dump();
  EXPECT_EQ(descriptor_of_1(), descriptor(0.2));
  expect_still_serving();
}

TEST_F(AccessRules, FaceLoginAnswersTheFaceRecordWithoutItsDescriptor) {
  auto [status, body] =
      service->send_json("POST", "/api/face-auth", {{"descriptor", descriptor(0.1)}, {"location", 3}}, service->key());
  ASSERT_EQ(status, 200) << body.dump();
  const auto& media = body["user"]["user_media"];
  EXPECT_EQ(media["id"], 1);
  EXPECT_TRUE(media["photo"]["url"].is_string());
  EXPECT_FALSE(media.contains("descriptor")) << media.dump();
  expect_still_serving();
}

TEST_F(AccessRules, KitLogEntriesAreAppendOnlyAndNameTheirWriter) {
  const auto trail = [&] { return service->get("/api/kit-logs?populate=user&sort=id").second["data"]; };
  const auto before = trail();
  const auto entry = [](std::optional<kiosk::Json> user) {
    kiosk::Json data = {{"kit", 1}, {"kitLogType", 2}, {"newData", {{"name", "x"}}}};
    if (user) data["user"] = std::move(*user);
    return kiosk::Json{{"data", data}};
  };
  struct Case {
    const char* what;
    std::string method, path;
    kiosk::Json body;
    const httplib::Headers* as;
  };
  // Entry 1 was written by user 1 (estoque).
  const std::vector<Case> refused = {
      {"an entry naming another user", "POST", "/api/kit-logs", entry(kiosk::Json(3)), &estoque},
      {"another user as text", "POST", "/api/kit-logs", entry(kiosk::Json("3")), &estoque},
      {"an entry naming no one", "POST", "/api/kit-logs", entry(kiosk::Json(nullptr)), &estoque},
      {"an entry without a user", "POST", "/api/kit-logs", entry(std::nullopt), &estoque},
      {"change one's own entry", "PUT", "/api/kit-logs/1", {{"data", {{"newData", {{"name", "y"}}}}}}, &estoque},
      {"hand one's entry to another user", "PUT", "/api/kit-logs/1", {{"data", {{"user", 3}}}}, &estoque},
      {"change another user's entry", "PUT", "/api/kit-logs/1", {{"data", {{"newData", nullptr}}}}, &rosto},
      {"delete one's own entry", "DELETE", "/api/kit-logs/1", nullptr, &estoque},
      {"delete another user's entry", "DELETE", "/api/kit-logs/1", nullptr, &rosto},
  };
  for (const auto& c : refused) {
    auto [status, body] = service->send_json(c.method, c.path, c.body, *c.as);
    EXPECT_EQ(status, 403) << c.what << ": " << body.dump();
  }
  EXPECT_EQ(trail(), before);
  // The native kit-log writer names the token's own user, as text.
  auto [status, created] = service->send_json("POST", "/api/kit-logs?populate=user", entry(kiosk::Json("1")), estoque);
  ASSERT_EQ(status, 200) << created.dump();
  EXPECT_EQ(created["data"]["user"]["id"], 1);
  EXPECT_EQ(trail().size(), before.size() + 1);
  expect_still_serving();
}

TEST_F(AccessRules, NoFilterOrSortReachesAFaceRecordThroughAnyPath) {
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

TEST_F(AccessRules, NoOtherRecordCanBeMadeToHoldAFacePhoto) {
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
  // Nor a file that no record holds any more, as a deleted face record's photo until it is removed.
  ASSERT_EQ(service->send_json("DELETE", "/api/user-medias/1", nullptr, rosto).first, 200);
  auto [freed, body] = service->send_json("PUT", "/api/kits/1?populate=photo", {{"data", {{"photo", file}}}}, estoque);
  EXPECT_EQ(freed, 400) << body.dump();
  expect_still_serving();
}

}  // namespace
