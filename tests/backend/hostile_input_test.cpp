// SQL and path probes: each is refused or answered as plain data, never a
// server error, and the database is the same afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "image_fixtures.hpp"
#include "shared_service.hpp"

using content_test::picture;
using content_test::ServiceProcess;

namespace {

// Each test starts from a reset service and a fresh login. Only the upload test sends the token;
// the other requests go without it.
class HostileInput : public content_test::SharedService {
 protected:
  void SetUp() override {
    service->reset();
    token = service->login("estoque", "estoque-senha");
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs with an empty
    // token.
    ASSERT_FALSE(token.empty());
  }
  // Every kit and user as stored, to compare before and after.
  std::string snapshot() const {
    // Sorting by id gives unchanged data the same text in both dumps, so they can be compared as
    // strings. Kits past the first hundred would not be compared.
    return service->get("/api/kits?pagination[pageSize]=100&sort=id:asc").second.dump() +
           service->get("/api/users?sort=id:asc").second.dump();
  }
  std::string token;
};

TEST_F(HostileInput, QueryProbesAreRefusedOrReadAsPlainValues) {
  const std::string before = snapshot();
  // Keys and values go percent-encoded, as a browser sends them, so they reach the query reader.
  const auto encode = [](const std::string& text) {
    std::string out;
    // The unsigned type matters: a negative char is undefined for isalnum, and would print as more
    // than two hex digits.
    for (unsigned char ch : text) {
      if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.') {
        out += static_cast<char>(ch);
      } else {
        // Room for the percent sign, two digits and the closing null: "[" becomes %5B.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", ch);
        out += hex;
      }
    }
    return out;
  };
  struct Case {
    std::string key;
    std::string value;
    int status;
  };
  // A probe in a field name, an id, a sort or a page size expects 400. One in a text value or in
  // populate expects 200.
  const Case cases[] = {
      {"filters[name) OR 1=1 --][$eq]", "x", 400},
      {"filters[name\"][$eq]", "x", 400},
      {"filters[name][$eq]", "x' OR '1'='1", 200},
      {"filters[name][$containsi]", "%' OR 1=1 --", 200},
      {"filters[name][$in][0]", "a'); DROP TABLE kits; --", 200},
      {"filters[$or][0][name][$eq]", "x') OR ('a'='a", 200},
      {"filters[id][$eq]", "1 OR 1=1", 400},
      {"sort", "name;DROP TABLE kits", 400},
      {"sort", "name:asc,(SELECT 1)", 400},
      {"sort[0]", "name desc; --", 400},
      {"populate", "photo;DROP TABLE kits", 200},
      {"populate[0]", "../users", 200},
      {"pagination[pageSize]", "1;DELETE FROM kits", 400},
  };
  for (const auto& c : cases) {
    // Key and value are encoded apart so that the "=" between them stays a separator, while one
    // inside a value goes as %3D.
    const std::string query = encode(c.key) + "=" + encode(c.value);
    auto [status, body] = service->get("/api/kits?" + query);
    EXPECT_EQ(status, c.status) << c.key << "=" << c.value << " -> " << body.dump();
    // Had a quote in the value ended the SQL string, OR '1'='1' would hold for every kit and data
    // would not be empty. The populate probes filter nothing, so they are left out.
    if (status == 200 && c.key.starts_with("filters")) {
      EXPECT_TRUE(body["data"].empty()) << c.key << "=" << c.value << " matched records: " << body.dump();
    }
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(HostileInput, MediaPathsCannotLeaveTheMediaFolder) {
  auto c = service->client();
  for (const char* path : {"/uploads/../content.db", "/uploads/..%2Fcontent.db", "/uploads/%2E%2E/content.db",
                           "/uploads/.hidden", "/uploads/a/../../content.db", "/uploads/%00x.png"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_TRUE(res->status == 400 || res->status == 404) << path << " -> " << res->status;
    // An SQLite database file begins with this text, so finding it would mean content.db itself
    // was served.
    EXPECT_EQ(res->body.find("SQLite format"), std::string::npos) << path;
  }
}

TEST_F(HostileInput, AnUploadNamedWithAPathIsStoredUnderItsOwnName) {
  auto c = service->client();
  auto res = c.Post(
      "/api/kits?populate=photo", ServiceProcess::bearer(token),
      httplib::MultipartFormDataItems{{"files.photo", picture(40, 30, "png"), "../../../etc/evil.png", "image/png"},
                                      {"data", R"({"name":"Sonda"})", "", ""}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const auto photo = kiosk::Json::parse(res->body)["data"]["photo"];
  const std::string url = photo["url"];
  EXPECT_TRUE(url.starts_with("/uploads/")) << url;
  EXPECT_EQ(url.find(".."), std::string::npos) << url;
  // The search starts at 9, just past "/uploads/", so another slash would mean the name holds a
  // folder.
  EXPECT_EQ(url.find('/', 9), std::string::npos) << url;
  auto served = c.Get(url.c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_FALSE(std::filesystem::exists(service->dir().parent_path() / "etc" / "evil.png"));
}

}  // namespace
