// Uploaded files stay while a record holds them or a kit-log entry names them;
// a replaced photo, or one whose record is deleted, leaves the media folder
// with its reduced copies, also when the service stopped before its grace ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "image_fixtures.hpp"
#include "shared_service.hpp"
#include "sqlite_db.hpp"

using content_test::picture;
using content_test::ServiceProcess;

namespace {

std::size_t media_files(const ServiceProcess& s) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(s.dir() / "media")) ++n;
  return n;
}
// A new 800x600 photo (itself, thumbnail, small) for the record; the photo as answered.
kiosk::Json upload(const ServiceProcess& s, const std::string& method, const std::string& path, const std::string& data,
                   const httplib::Headers& as) {
  auto c = s.client();
  httplib::MultipartFormDataItems items{{"files.photo", picture(800, 600, "png"), "foto", "image/png"},
                                        {"data", data, "", ""}};
  auto res = method == "PUT" ? c.Put(path + "?populate=photo", as, items) : c.Post(path + "?populate=photo", as, items);
  EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  return res ? content_test::reply_json(res->body)["data"] : kiosk::Json();
}
int served(const ServiceProcess& s, const kiosk::Json& photo) {
  auto c = s.client();
  auto res = c.Get(photo["url"].get<std::string>());
  return res ? res->status : 0;
}
bool on_disk(const ServiceProcess& s, const kiosk::Json& photo) {
  const std::string url = photo["url"];
  return std::filesystem::exists(s.dir() / "media" / url.substr(url.rfind('/') + 1));
}
void expect_gone(const ServiceProcess& s, const kiosk::Json& photo, const std::string& what) {
  EXPECT_EQ(served(s, photo), 404) << what;
  EXPECT_FALSE(on_disk(s, photo)) << what;
  for (const auto& [_, copy] : photo["formats"].items()) {
    EXPECT_EQ(served(s, copy), 404) << what;
    EXPECT_FALSE(on_disk(s, copy)) << what;
  }
}
void expect_kept(const ServiceProcess& s, const kiosk::Json& photo, const std::string& what) {
  EXPECT_EQ(served(s, photo), 200) << what;
  for (const auto& [_, copy] : photo["formats"].items()) EXPECT_EQ(served(s, copy), 200) << what;
}
// The grace a let-go file has (a kit-log entry naming it follows its save) passes; the next write sweeps.
void after_grace(const ServiceProcess& s, const httplib::Headers& as) {
  auto c = s.client();
  auto res = c.Post("/__test/clock", R"({"advanceSeconds":600})", "application/json");
  ASSERT_TRUE(res && res->status == 200);
  ASSERT_EQ(s.send_json("PUT", "/api/kits/1", {{"data", kiosk::Json::object()}}, as).first, 200);
}

// Kit 1's photo replaced as the kiosk edits a kit: the save first, then the kit-log writer's entry
// naming the old photo and the new one (posted with populate=photo). Answers both.
std::pair<kiosk::Json, kiosk::Json> edit_kit_photo(const ServiceProcess& s, const httplib::Headers& as) {
  const auto before = s.get("/api/kits/1?populate=photo").second["data"]["photo"];
  const auto after = upload(s, "PUT", "/api/kits/1", "{}", as)["photo"];
  auto [logged, entry] = s.send_json("POST", "/api/kit-logs",
                                     {{"data",
                                       {{"kit", "1"},
                                        {"kitLogType", "2"},
                                        {"oldData", {{"photo", before}}},
                                        {"newData", {{"photo", after}}},
                                        {"user", "1"}}}},
                                     as);
  EXPECT_EQ(logged, 200) << entry.dump();
  return {before, after};
}

class MediaRetention : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
    rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  }
  static std::size_t media_files() { return ::media_files(*service); }
  kiosk::Json upload(const std::string& method, const std::string& path, const std::string& data,
                     const httplib::Headers& as) const {
    return ::upload(*service, method, path, data, as);
  }
  static int served(const kiosk::Json& photo) { return ::served(*service, photo); }
  static void expect_gone(const kiosk::Json& photo, const std::string& what) { ::expect_gone(*service, photo, what); }
  void after_grace() const { ::after_grace(*service, estoque); }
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
  // A kit's photo that an edit's entry names. The save replaces the photo first; the writer posts the entry after it.
  const auto [before, after] = edit_kit_photo(*service, estoque);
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

// The grace is ten minutes to the second: a replaced photo is still served by the last write before
// it ends, and removed by the first one after.
TEST_F(MediaRetention, AReplacedPhotoIsKeptForTheWholeGrace) {
  auto c = service->client();
  auto clock = [&c](int seconds, bool freeze) {
    auto res = c.Post("/__test/clock", kiosk::Json{{"advanceSeconds", seconds}, {"freeze", freeze}}.dump(),
                      "application/json");
    ASSERT_TRUE(res && res->status == 200);
  };
  clock(0, true);
  const auto replaced = upload("PUT", "/api/kits/2", "{}", estoque)["photo"];
  upload("PUT", "/api/kits/2", "{}", estoque);
  const auto write = [this] {
    EXPECT_EQ(service->send_json("PUT", "/api/kits/1", {{"data", kiosk::Json::object()}}, estoque).first, 200);
  };
  clock(599, false);
  write();
  expect_kept(*service, replaced, "599 s after it was replaced");
  EXPECT_TRUE(on_disk(*service, replaced));
  clock(1, false);
  write();
  expect_gone(replaced, "600 s after it was replaced");
}

// What a service leaves when it stops: photos that nothing uses any more, to be removed once their
// grace has passed after the next start, and photos that must stay.
struct LeftBehind {
  std::vector<kiosk::Json> gone, kept;
};

LeftBehind replaced(const ServiceProcess& s, const httplib::Headers& as) {
  const auto first = upload(s, "PUT", "/api/kits/2", "{}", as)["photo"];
  const auto second = upload(s, "PUT", "/api/kits/2", "{}", as)["photo"];
  return {{first}, {second, s.get("/api/kits/1?populate=photo").second["data"]["photo"]}};
}

// The seeded photo and its replacement named by an edit's entry, then replaced again without one.
LeftBehind replaced_and_logged(const ServiceProcess& s, const httplib::Headers& as) {
  const auto [seeded, edited] = edit_kit_photo(s, as);
  const auto latest = upload(s, "PUT", "/api/kits/1", "{}", as)["photo"];
  const auto unlogged = upload(s, "PUT", "/api/kits/2", "{}", as)["photo"];
  const auto other = upload(s, "PUT", "/api/kits/2", "{}", as)["photo"];
  return {{unlogged}, {seeded, edited, latest, other}};
}

// A new item's photo replaced: a record of the kiosk's own, in either seed.
LeftBehind item_photo_replaced(const ServiceProcess& s, const httplib::Headers& as) {
  const auto item = upload(s, "POST", "/api/items", R"({"name":"Afastador"})", as);
  const auto next = upload(s, "PUT", "/api/items/" + std::to_string(item["id"].get<int>()), "{}", as)["photo"];
  return {{item["photo"]}, {next}};
}

struct Seed {
  const char* name;
  const char* estoque_password;
  // A user with a face record, whose photo only that user reads.
  const char* face_user;
  const char* face_password;
};
const Seed kTestSeed{"test", "estoque-senha", "rosto", "rosto-senha"};
const Seed kDemoSeed{"demo", "demo-estoque", "estoque", "demo-estoque"};

struct RestartCase {
  const char* name;
  const Seed& seed;
  LeftBehind (*before_stop)(const ServiceProcess&, const httplib::Headers&);
  // The file as a service from before left it: no list of released files, no index of the names
  // kit-log entries hold (its list was in memory, its check read every entry).
  bool from_before;
};

TEST(MediaRetentionAcrossRestarts, UnusedFilesGoAfterTheirGraceAndUsedOnesStay) {
  const RestartCase cases[] = {
      {"a photo replaced just before the stop", kTestSeed, replaced, false},
      {"photos replaced just before the stop, two named by a kit-log entry", kTestSeed, replaced_and_logged, false},
      {"photos a service from before left unused, two named by a kit-log entry", kTestSeed, replaced_and_logged, true},
      {"the demo hospital as a service from before left it, an item's photo replaced", kDemoSeed, item_photo_replaced,
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> flags{"--seed", c.seed.name, "--test-hooks"};
    const auto dir = std::filesystem::temp_directory_path() /
                     ("content-restart-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir);
    // Removed however the case ends (a failed assertion returns early).
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removed(
        &dir, [](const std::filesystem::path* p) { std::filesystem::remove_all(*p); });
    LeftBehind left;
    {
      ServiceProcess first(flags, {}, dir);
      ASSERT_TRUE(first.ready()) << first.start().output;
      left = c.before_stop(first, ServiceProcess::bearer(first.login("estoque", c.seed.estoque_password)));
      const auto face = first.send_json("GET", "/api/users/me?populate=user_media.photo", nullptr,
                                        ServiceProcess::bearer(first.login(c.seed.face_user, c.seed.face_password)));
      ASSERT_EQ(face.first, 200);
      ASSERT_TRUE(face.second["user_media"]["photo"].is_object()) << face.second.dump();
      left.kept.push_back(face.second["user_media"]["photo"]);
      for (const auto& photo : left.gone) EXPECT_EQ(served(first, photo), 200) << "kept for its grace";
    }
    if (c.from_before) {
      auto db = content::Database::open((dir / "content.db").string());
      ASSERT_TRUE(db);
      ASSERT_TRUE(db->exec("DROP TABLE IF EXISTS released_files; DROP TABLE IF EXISTS kit_log_names;"));
    }
    {
      ServiceProcess second(flags, {}, dir);
      ASSERT_TRUE(second.ready()) << second.start().output;
      const auto estoque = ServiceProcess::bearer(second.login("estoque", c.seed.estoque_password));
      const std::size_t at_start = media_files(second);
      for (const auto& photo : left.gone) EXPECT_EQ(served(second, photo), 200) << "kept for its grace after a start";
      after_grace(second, estoque);
      for (const auto& photo : left.gone) expect_gone(second, photo, photo["url"].get<std::string>());
      for (const auto& photo : left.kept) expect_kept(second, photo, photo["url"].get<std::string>());
      EXPECT_EQ(media_files(second), at_start - 3 * left.gone.size()) << "nothing else is removed";
      EXPECT_EQ(second.get("/api/kits/1").first, 200);
    }
  }
}

}  // namespace
