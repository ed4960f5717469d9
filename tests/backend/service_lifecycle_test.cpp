// Start-up settings, seeding only a fresh file, and the test hooks.
#include <gtest/gtest.h>

#include <fstream>

#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// An empty value in the second argument makes ServiceProcess leave that variable out of the
// child's environment, while the other secret gets its test default. The service must then end
// with status 2 without a ready line, and its output, kept by start(), must name the missing
// variable.
TEST(ServiceStart, RefusesToStartWithoutEitherSecret) {
  for (const std::string missing : {"CONTENT_SERVICE_KEY", "CONTENT_JWT_SECRET"}) {
    ServiceProcess service({"--seed", "test"}, {{missing, ""}});
    EXPECT_FALSE(service.ready()) << missing;
    EXPECT_EQ(service.start().exit_status, 2) << missing;
    EXPECT_NE(service.start().output.find(missing), std::string::npos) << service.start().output;
  }
}

TEST(ServiceStart, SeedsOnlyAFreshDatabase) {
  // The directory is made here because two processes in turn must use the same database, and
  // ServiceProcess removes only a directory it created itself.
  auto dir = std::filesystem::temp_directory_path() / ("content-seed-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block ends the first process: its destructor waits for the exit, so the second one
    // opens a file no longer in use.
    ServiceProcess first({"--seed", "test"}, {}, dir);
    ASSERT_TRUE(first.ready()) << first.start().output;
    auto token = first.login("estoque", "estoque-senha");
    auto [status, _] =
        first.send_json("POST", "/api/kits", {{"data", {{"name", "Extra"}}}}, ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200);
  }
  {
    ServiceProcess second({"--seed", "test"}, {}, dir);
    ASSERT_TRUE(second.ready()) << second.start().output;
    auto kits = second.get("/api/kits").second;
    EXPECT_EQ(kits["meta"]["pagination"]["total"], 3);  // two seeded once, one added
  }
  std::filesystem::remove_all(dir);
}

TEST(ServiceStart, HooksAreAbsentUnlessAskedFor) {
  ServiceProcess service({"--seed", "test"});
  ASSERT_TRUE(service.ready());
  auto c = service.client();
  EXPECT_EQ(c.Post("/__test/reset")->status, 404);
  EXPECT_EQ(c.Get("/__test/requests")->status, 404);
}

// GoogleTest builds a new fixture for each test, so each has its own process and database, and
// neither the request log nor the failure rules carry over.
class TestHooks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.ready()) << service.start().output; }
  ServiceProcess service;
};

TEST_F(TestHooks, RequestLogNamesTheCallerButNeverTheSecret) {
  auto token = service.login("estoque", "estoque-senha");
  auto c = service.client();
  // Clears the log after the login, so that the three requests below are its only entries. The
  // size check also shows that this call is not recorded.
  c.Delete("/__test/requests");
  service.get("/api/kits?filters[name][$eq]=x");
  service.send_json("GET", "/api/users/me", nullptr, ServiceProcess::bearer(token));
  service.send_json("GET", "/api/kits", nullptr, {});
  auto log = kiosk::Json::parse(c.Get("/__test/requests")->body)["data"];
  ASSERT_EQ(log.size(), 3u) << log.dump();
  EXPECT_EQ(log[0]["path"], "/api/kits");
  EXPECT_EQ(log[0]["query"], "filters[name][$eq]=x");
  EXPECT_EQ(log[0]["auth"], "service-key");
  EXPECT_EQ(log[1]["auth"], "user:1");
  EXPECT_EQ(log[2]["auth"], "none");
  // The whole log is searched as text, so a secret in any field of an entry would be found.
  EXPECT_EQ(log.dump().find(content_test::kServiceKey), std::string::npos);
  EXPECT_EQ(log.dump().find(token), std::string::npos);
}

TEST_F(TestHooks, RequestLogHoldsTheDataOfEachWriteAsRead) {
  auto token = service.login("estoque", "estoque-senha");
  auto c = service.client();
  c.Delete("/__test/requests");
  service.send_json("POST", "/api/surgeries", {{"data", {{"name", "Nova"}, {"isChecked", false}}}},
                    ServiceProcess::bearer(token));
  // The form's data part has no outer data object while the JSON body above has one; the log shows
  // the bare fields for both.
  c.Put("/api/kits/1", ServiceProcess::bearer(token),
        httplib::MultipartFormDataItems{{"data", R"({"name":"Kit","location":3})", "", ""}});
  service.get("/api/kits");
  auto log = kiosk::Json::parse(c.Get("/__test/requests")->body)["data"];
  ASSERT_EQ(log.size(), 3u) << log.dump();
  EXPECT_EQ(log[0]["data"], (kiosk::Json{{"name", "Nova"}, {"isChecked", false}}));
  EXPECT_EQ(log[1]["data"], (kiosk::Json{{"name", "Kit"}, {"location", 3}}));
  EXPECT_FALSE(log[2].contains("data"));
}

TEST_F(TestHooks, InjectedFailuresAnswerTheirStatusForCountRequests) {
  auto c = service.client();
  // Fails two GET requests for this exact path. The rule after it has no count and fails one
  // request; its trailing * matches what follows the slash.
  ASSERT_EQ(c.Post("/__test/fail", R"({"method":"GET","path":"/api/kit-log-types","status":503,"count":2})",
                   "application/json")
                ->status,
            200);
  ASSERT_EQ(c.Post("/__test/fail", R"({"path":"/api/kits/*","status":500})", "application/json")->status, 200);
  EXPECT_EQ(service.get("/api/kit-log-types").first, 503);
  EXPECT_EQ(service.get("/api/kits").first, 200);  // the prefix rule needs the slash
  EXPECT_EQ(service.get("/api/kits/1").first, 500);
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
  // The second of the two counted failures: requests to other paths in between do not use the
  // count up.
  EXPECT_EQ(service.get("/api/kit-log-types").first, 503);
  EXPECT_EQ(service.get("/api/kit-log-types").first, 200);
  EXPECT_EQ(c.Post("/__test/fail", R"({"path":"/x","status":200})", "application/json")->status, 400);
}

TEST_F(TestHooks, ResetRestoresTheSeed) {
  auto token = service.login("estoque", "estoque-senha");
  service.send_json("DELETE", "/api/kits/1", nullptr, ServiceProcess::bearer(token));
  service.send_json("POST", "/api/items", {{"data", {{"name", "Extra"}}}}, ServiceProcess::bearer(token));
  // Checks that the delete worked; otherwise the 200 after the reset would prove nothing.
  ASSERT_EQ(service.get("/api/kits/1").first, 404);
  service.reset();
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
  EXPECT_EQ(service.get("/api/items").second["meta"]["pagination"]["total"], 1);
  EXPECT_FALSE(service.login("estoque", "estoque-senha").empty());
}

}  // namespace

namespace {

TEST(CreateUser, MakesAnAccountThatCanSignIn) {
  auto dir = std::filesystem::temp_directory_path() / ("content-user-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    ServiceProcess seeded({"--seed", "test"}, {}, dir);  // leaves a seeded file behind
    ASSERT_TRUE(seeded.ready()) << seeded.start().output;
  }
  std::string command = std::string("printf 'nova-senha\\n' | ") + CONTENT_SERVICE_BINARY + " create-user --db " +
                        (dir / "content.db").string() +
                        " --username nova --email nova@hospital.test --name 'Nova Pessoa' --locations 2,3 >/dev/null";
  // A pipeline gives the status of its last command, so this is the result of create-user.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string missing = std::string(CONTENT_SERVICE_BINARY) + " create-user --db " + (dir / "content.db").string() +
                        " --username x --email x@x --name X --locations 2 </dev/null >/dev/null 2>&1";
  EXPECT_NE(std::system(missing.c_str()), 0);  // no password on standard input

  // The file exists by now, so the seed option leaves it alone and the new account stays.
  ServiceProcess service({"--seed", "test"}, {}, dir);
  ASSERT_TRUE(service.ready());
  auto token = service.login("nova@hospital.test", "nova-senha");
  ASSERT_FALSE(token.empty());
  auto [status, me] =
      service.send_json("GET", "/api/users/me?populate=locations", nullptr, ServiceProcess::bearer(token));
  ASSERT_EQ(status, 200);
  EXPECT_EQ(me["name"], "Nova Pessoa");
  EXPECT_EQ(content_test::ids_of(me["locations"]), (std::vector<std::int64_t>{2, 3}));
  // The refused command must not have left an account behind.
  EXPECT_TRUE(service.login("x", "").empty());
  // Stops the process before its directory is removed; the destructor's own stop() then finds no
  // process to end.
  service.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
