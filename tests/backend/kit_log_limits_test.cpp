// What a kit-log entry may hold: its changes are bounded by bytes, well past
// the kiosk's largest entry (a registered kit with its items), and by nesting
// just enough deeper than a record's own JSON fields that the entry of any
// stored record, as the kit-log writer wraps it, is taken.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

class KitLogLimits : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
  }
  // Lists inside lists, `levels` deep in all.
  static kiosk::Json nested(int levels) {
    kiosk::Json v = kiosk::Json::array({1.5});
    for (int i = 1; i < levels; ++i) v = kiosk::Json::array({v});
    return v;
  }
  // A kit item as a save answers it, its texts padded to `bytes` in all.
  static kiosk::Json item(int id, std::size_t bytes) {
    kiosk::Json i = {{"id", id},
                     {"name", "Pinça Kelly reta 14 cm"},
                     {"shortName", "Kelly"},
                     {"supplier", "Cirúrgica"},
                     {"isPackage", false},
                     {"isImplantable", false},
                     {"weight", 0.052},
                     {"weightMeasures", {0.051, 0.052, 0.052}},
                     {"amount", 1},
                     {"barcode", "76656c6d10000001"},
                     {"createdAt", "2026-12-17T09:30:00.000Z"},
                     {"updatedAt", "2026-12-17T09:30:00.000Z"}};
    i["description"] = std::string(bytes - std::min(bytes, i.dump().size()), 'd');
    return i;
  }
  // The entry the kit-log writer posts for kit 1, by user 1.
  static kiosk::Json entry(kiosk::Json old_data, kiosk::Json new_data) {
    return {{"data",
             {{"kit", "1"},
              {"kitLogType", "2"},
              {"newData", std::move(new_data)},
              {"notifyLocations", nullptr},
              {"oldData", std::move(old_data)},
              {"user", "1"}}}};
  }
  httplib::Headers estoque;
};

TEST_F(KitLogLimits, EntriesAreBoundedInBytesAndNesting) {
  kiosk::Json items = kiosk::Json::array();
  for (int n = 1; n <= 400; ++n) items.push_back(item(n, 600));
  struct Case {
    const char* what;
    kiosk::Json body;
    int status;
  };
  const std::vector<Case> cases = {
      {"a registered kit with 400 items", entry(nullptr, {{"name", "Kit"}, {"kitItems", items}}), 200},
      {"a kit's JSON field at the service's own nesting limit", entry(nullptr, {{"initialWeightMeasures", nested(32)}}),
       200},
      {"its items' JSON fields as deep", entry(nullptr, {{"kitItems", {{{"id", 1}, {"weightMeasures", nested(32)}}}}}),
       200},
      {"both sides of a change as deep", entry({{"finalWeightMeasures", nested(32)}}, {{"finalWeightMeasures", 1}}),
       200},
      {"300 KiB of new data", entry(nullptr, {{"description", std::string(300 * 1024, 'x')}}), 400},
      {"150 KiB on each side",
       entry({{"description", std::string(150 * 1024, 'x')}}, {{"description", std::string(150 * 1024, 'y')}}), 400},
      {"one level deeper than any record's entry", entry(nullptr, {{"kitItems", {{{"weightMeasures", nested(33)}}}}}),
       400},
  };
  std::size_t stored = 0;
  for (const auto& c : cases) {
    auto [status, body] = service->send_json("POST", "/api/kit-logs", c.body, estoque);
    EXPECT_EQ(status, c.status) << c.what << ": " << body.dump().substr(0, 300);
    stored += status == 200;
    auto [read, kit] = service->get("/api/kits/1");
    EXPECT_EQ(read, 200) << c.what;
    EXPECT_EQ(kit["data"]["name"], "Kit Laparoscopia") << c.what;
  }
  // The kit's history answers every stored entry, as deep as it was written.
  auto [status, history] = service->get("/api/kit-logs?filters[kit][id][$eq]=1&sort=id:desc&pagination[pageSize]=100");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(history["data"].size(), stored + 1);  // and the seed's own entry
  EXPECT_EQ(history["data"][0]["oldData"]["finalWeightMeasures"], nested(32));
}

// A record stored at the service's own limit gets its kit-log entry: the writer wraps the field in newData.
TEST_F(KitLogLimits, EveryStoredRecordCanBeLogged) {
  auto [saved, kit] =
      service->send_json("PUT", "/api/kits/1", {{"data", {{"initialWeightMeasures", nested(32)}}}}, estoque);
  ASSERT_EQ(saved, 200) << kit.dump();
  auto [logged, body] = service->send_json(
      "POST", "/api/kit-logs",
      entry({{"initialWeightMeasures", nullptr}}, {{"initialWeightMeasures", kit["data"]["initialWeightMeasures"]}}),
      estoque);
  EXPECT_EQ(logged, 200) << body.dump();
  EXPECT_EQ(service->get("/api/kits/1").first, 200);
}

}  // namespace
