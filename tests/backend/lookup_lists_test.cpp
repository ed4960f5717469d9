// The lists the kiosk only reads cannot be rewritten or deleted through the
// REST interface, by any user: the kit-log writer finds a type by its code,
// and every entry's type would change under it. What the page writes stays
// writable.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

class LookupLists : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
  }
  httplib::Headers estoque;
};

TEST_F(LookupLists, ReadOnlyListsRefuseEveryWrite) {
  const std::vector<std::pair<std::string, kiosk::Json>> lists = {
      {"kit-log-types", {{"code", "modified"}}}, {"statuses", {{"label", "Perdido"}}},
      {"medical-specialties", {{"label", "x"}}}, {"sterilization-types", {{"label", "x"}}},
      {"item-types", {{"label", "x"}}},          {"package-types", {{"label", "x"}}},
      {"surgery-types", {{"name", "x"}}},        {"item-names", {{"description", "x"}}},
      {"departments", {{"name", "x"}}},          {"module-roles", {{"has_balance", false}}},
      {"modules", {{"url", "/elsewhere"}}},      {"submodules", {{"url", "/elsewhere"}}},
  };
  for (const auto& [list, data] : lists) {
    const auto before = service->get("/api/" + list + "/1").second;
    ASSERT_TRUE(before["data"].is_object()) << list;
    EXPECT_EQ(service->send_json("PUT", "/api/" + list + "/1", {{"data", data}}, estoque).first, 403) << list;
    EXPECT_EQ(service->send_json("POST", "/api/" + list, {{"data", data}}, estoque).first, 403) << list;
    EXPECT_EQ(service->send_json("DELETE", "/api/" + list + "/1", nullptr, estoque).first, 403) << list;
    EXPECT_EQ(service->get("/api/" + list + "/1").second, before) << list;
    EXPECT_EQ(service->get("/api/kits/1").first, 200) << list;
  }
  // Every entry keeps its type, and the writer's lookup by code still finds the one type.
  auto entries = service->get("/api/kit-logs?populate=kitLogType").second["data"];
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0]["kitLogType"]["id"], 1);
  auto [status, types] = service->get("/api/kit-log-types?filters%5Bcode%5D%5B%24eq%5D=modified");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(content_test::ids_of(types["data"]), std::vector<std::int64_t>{2});
}

TEST_F(LookupLists, WhatThePageWritesStaysWritable) {
  auto [place, made] =
      service->send_json("POST", "/api/locations",
                         {{"data", {{"name", "Sala Cirúrgica 2"}, {"department", 1}, {"module_role", 5}}}}, estoque);
  EXPECT_EQ(place, 200) << made.dump();
  auto [kit, saved] = service->send_json("PUT", "/api/kits/1", {{"data", {{"status", 2}}}}, estoque);
  EXPECT_EQ(kit, 200) << saved.dump();
  auto [entry, logged] = service->send_json("POST", "/api/kit-logs",
                                            {{"data", {{"kit", "1"}, {"kitLogType", "4"}, {"user", "1"}}}}, estoque);
  EXPECT_EQ(entry, 200) << logged.dump();
}

}  // namespace
