// A to-many relation holds each related record once, however often a write
// names it, and a stored file that holds a link more than once is mended at
// start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "shared_service.hpp"
#include "sqlite_db.hpp"

using content_test::ids_of;
using content_test::ServiceProcess;

namespace {

class RelationLinks : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    token = service->login("estoque", "estoque-senha");
    ASSERT_FALSE(token.empty());
  }
  std::string token;
};

// The reservation screen's own read: every kit with the surgeries that reserve it, each once.
void expect_each_surgery_once_per_kit(const ServiceProcess& s, const std::string& what) {
  auto [status, kits] = s.get("/api/kits?populate=photo,kitItems,kitItems.photo,surgeries");
  ASSERT_EQ(status, 200) << what;
  for (const auto& kit : kits["data"]) {
    const auto ids = ids_of(kit["surgeries"]);
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size())
        << what << ": kit " << kit["id"] << " lists a surgery more than once: " << kit["surgeries"].size();
  }
}

TEST_F(RelationLinks, ARecordNamedAgainInAToManyWriteIsLinkedOnceAtItsFirstPlace) {
  kiosk::Json many = kiosk::Json::array();
  for (int i = 0; i < 2000; ++i) many.push_back(1);
  struct Case {
    const char* what;
    std::string method, path;  // a POST's read goes to the record it made
    std::string field;
    kiosk::Json ids;
    std::string read;  // populate of the read back
    std::vector<std::int64_t> linked;
  };
  const Case cases[] = {
      {"one kit 2,000 times", "PUT", "/api/surgeries/1", "kits", many, "kits", {1}},
      {"repeats in every spelling",
       "PUT",
       "/api/surgeries/1",
       "kits",
       {2, "1", 2, {{"id", 1}}, 1, "2"},
       "kits",
       {2, 1}},
      {"a new surgery", "POST", "/api/surgeries", "kits", {2, 2, 1}, "kits", {2, 1}},
      {"from the kit's side", "PUT", "/api/kits/2", "surgeries", {1, "1", 1}, "surgeries", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service->reset();
    token = service->login("estoque", "estoque-senha");
    kiosk::Json data = {{c.field, c.ids}};
    if (c.method == "POST") data["name"] = "Artroplastia";
    auto [status, saved] = service->send_json(c.method, c.path, {{"data", data}}, ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200) << saved.dump().substr(0, 300);
    const std::string read =
        c.method == "POST" ? c.path + "/" + std::to_string(saved["data"]["id"].get<std::int64_t>()) : c.path;
    auto [read_status, record] = service->get(read + "?populate=" + c.read);
    ASSERT_EQ(read_status, 200);
    EXPECT_EQ(ids_of(record["data"][c.read]), c.linked);
    if (c.field == "kits") {
      EXPECT_EQ(record["data"]["kitsCount"], c.linked.size());
    }
    auto [_, surgery] = service->get("/api/surgeries/1");
    EXPECT_LE(surgery["data"]["kitsCount"].get<int>(), 2);
    expect_each_surgery_once_per_kit(*service, c.what);
  }
}

TEST(RelationLinksAtStart, AStoredFileHoldingALinkMoreThanOnceIsMendedAtStart) {
  const auto dir = std::filesystem::temp_directory_path() / ("content-links-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removed(
      &dir, [](const std::filesystem::path* p) { std::filesystem::remove_all(*p); });
  const std::vector<std::string> flags{"--seed", "test"};
  {
    ServiceProcess first(flags, {}, dir);
    ASSERT_TRUE(first.ready()) << first.start().output;
  }
  const auto db_path = (dir / "content.db").string();
  {
    // As a service that let a write name a kit again and again left the file: no unique links.
    auto db = content::Database::open(db_path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "DROP INDEX IF EXISTS ux_link_surgeries_kits_owner_target;"
        "CREATE INDEX IF NOT EXISTS ix_link_surgeries_kits_owner_target ON link_surgeries_kits(owner_id, target_id);"
        "DELETE FROM link_surgeries_kits;"));
    for (std::int64_t kit : {2, 1, 2, 1, 1})
      ASSERT_TRUE(db->run("INSERT INTO link_surgeries_kits (owner_id, target_id) VALUES (1, ?)", {kit}));
  }
  {
    ServiceProcess second(flags, {}, dir);
    ASSERT_TRUE(second.ready()) << second.start().output;
    auto [status, surgery] = second.get("/api/surgeries/1?populate=kits");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(ids_of(surgery["data"]["kits"]), (std::vector<std::int64_t>{2, 1}))
        << "each kit once, in its first place";
    EXPECT_EQ(surgery["data"]["kitsCount"], 2);
    EXPECT_EQ(ids_of(second.get("/api/kits/1?populate=surgeries").second["data"]["surgeries"]),
              (std::vector<std::int64_t>{1}));
    expect_each_surgery_once_per_kit(second, "after the start");
  }
  // And the file keeps it so: a link stored again is refused by the file itself.
  auto db = content::Database::open(db_path);
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->run("INSERT INTO link_surgeries_kits (owner_id, target_id) VALUES (1, 1)"));
}

}  // namespace
