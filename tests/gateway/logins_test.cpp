/*
 * Checks two ways of signing in against a scripted backend. A password login is two requests: the
 * first trades the credentials for a jwt, the second uses that jwt to read the user's record, from
 * which the matching location is picked and the session put together. A face login is one request
 * whose reply is reshaped into a session without a further read. The tests compare sessions and
 * request bodies as exact text, and count requests to show at which step a failure stopped. Two
 * helpers, the location search and the session assembly, are also called directly with odd input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gateway/logins.hpp"
#include "support/gateway_fixture.hpp"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using ::testing::StartsWith;

// Compared byte for byte with the request target, so the order of the relations and the escaping
// of commas as %2C both matter.
constexpr const char* kPopulateQuery =
    "populate=user_media%2Cuser_media.photo%2Clocations%2Clocations.department%2Clocations.module_role%2C"
    "locations.module_role.modules%2Clocations.module_role.modules.submodules";

constexpr const char* kLoginReply = R"({"jwt":"fresh.jwt","user":{"id":5,"name":"Ana","email":"a@h.br"}})";

// Location 2 comes before the wanted id 3, and a second entry with id 3 follows it, so taking the
// first entry or the last match would both give a wrong session. The username is there to be left
// out of the session.
const char* kUserRecord = R"({"id":5,"name":"Ana","email":"a@h.br","username":"ana",
  "user_media":{"id":2,"descriptor":[0.5],"photo":{"url":"/u.webp"}},
  "locations":[{"id":2,"name":"Inspection"},
               {"id":3,"name":"Stock","department":{"id":1,"name":"CME","color":"#fff"},
                "module_role":{"modules":[{"name":"Estoque","url":"/stock","icon":"box"}],"has_balance":true}},
               {"id":3,"name":"Second stock"}]})";

class Logins : public GatewayTest {};

// Replies are scripted before the call because the login runs both requests in one go.
TEST_F(Logins, PasswordLoginChecksTheLocationAndAssemblesTheSession) {
  server.on("POST", "/api/auth/local", 200, kLoginReply);
  server.on("GET", "/api/users/me", 200, kUserRecord);
  // The quote inside the password checks the JSON escaping of the login body: pw"1 has to arrive
  // as pw\"1.
  auto session = authenticate(AuthInput{"ana", "pw\"1", 3});
  ASSERT_TRUE(session) << session.error();

  const Json user = Json::parse(kUserRecord);
  // Media and location are copied from the user's record, since the login reply has neither. Index
  // 1 is the first location with id 3.
  Json expected = {{"jwt", "fresh.jwt"},
                   {"user",
                    {{"id", 5},
                     {"name", "Ana"},
                     {"email", "a@h.br"},
                     {"user_media", user["user_media"]},
                     {"location", user["locations"][1]}}}};
  EXPECT_EQ(session->dump(), expected.dump());

  const auto requests = server.requests();
  // ASSERT leaves the test here on a wrong count, so the indexing below cannot run past the end.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/auth/local");
  // No user token exists yet at this point, so the login goes out under the service key; the read
  // after it must switch to the jwt just received.
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + kServiceKey);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"identifier":"ana","password":"pw\"1","location":3})");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, std::string("/api/users/me?") + kPopulateQuery);
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer fresh.jwt");
}

TEST_F(Logins, PasswordLoginFailures) {
  struct Case {
    const char* label;
    ScriptedReply login;
    ScriptedReply user;
    const char* error;  // a prefix when it ends in ": "
    // 1 means the login reply itself ended the attempt; 2 means the user's record was requested as
    // well.
    std::size_t requests;
  };
  const ScriptedReply login_ok{200, kLoginReply};
  // The location cases show that a missing, empty or non-list value fails in the same way as a
  // list without a match. An id has to be an integer inside an object: "3", 3.0 and a bare 3 do
  // not match the requested 3.
  const Case cases[] = {
      {"refused",
       {400, R"({"error":"Invalid identifier or password"})"},
       {200, kUserRecord},
       "Failed to authenticate user: 400 Bad Request",
       1},
      {"login reply without email",
       {200, R"({"jwt":"j","user":{"id":5,"name":"Ana"}})"},
       {200, kUserRecord},
       "error decoding response body: ",
       1},
      {"login reply with float id",
       {200, R"({"jwt":"j","user":{"id":5.0,"name":"A","email":"e"}})"},
       {200, kUserRecord},
       "error decoding response body: ",
       1},
      {"login reply not json", {200, "ok"}, {200, kUserRecord}, "error decoding response body: ", 1},
      {"current user refused", login_ok, {403, "{}"}, "Failed to get user: 403 Forbidden", 2},
      {"current user not json", login_ok, {200, "<"}, "error decoding response body: ", 2},
      {"no locations",
       login_ok,
       {200, R"({"id":5,"name":"A","email":"e","locations":[]})"},
       "Location verification failed",
       2},
      {"locations missing", login_ok, {200, R"({"id":5,"name":"A","email":"e"})"}, "Location verification failed", 2},
      {"locations not a list", login_ok, {200, R"({"id":5,"locations":{"id":3}})"}, "Location verification failed", 2},
      {"other ids only",
       login_ok,
       {200, R"({"id":5,"locations":[{"id":1},{"id":2}]})"},
       "Location verification failed",
       2},
      {"id as text or float",
       login_ok,
       {200, R"({"id":5,"locations":[{"id":"3"},{"id":3.0},3,null]})"},
       "Location verification failed",
       2},
  };
  for (const auto& c : cases) {
    // A new backend and new bodies for each case keep the request count from including earlier
    // cases.
    FakeBackend fresh;
    CommandBodies bodies;
    install_gateway_bodies(bodies, NativeSettings{fresh.base_url(), kServiceKey, "", false});
    fresh.on("POST", "/api/auth/local", {c.login});
    fresh.on("GET", "/api/users/me", {c.user});
    auto session = await_json([&](BodyReply done) { bodies.authenticate(AuthInput{"ana", "pw", 3}, done); });
    ASSERT_FALSE(session) << c.label;
    // The trailing space marks a prefix: the decoding error goes on with the parser's own wording,
    // which is not pinned here.
    if (std::string(c.error).ends_with(" ")) {
      EXPECT_THAT(session.error(), StartsWith(c.error)) << c.label;
    } else {
      EXPECT_EQ(session.error(), c.error) << c.label;
    }
    EXPECT_EQ(fresh.requests().size(), c.requests) << c.label;
  }
}

TEST(FindUserLocation, TakesTheFirstMatchingSigned64BitId) {
  // Entries that are not objects, or whose id is absent, text, float or too large for a signed
  // 64-bit integer, are passed over without ending the search.
  const Json user = Json::parse(R"({"locations":[
      "x", {"name":"no id"}, {"id":"3"}, {"id":3.0}, {"id":18446744073709551615},
      {"id":-1,"name":"minus one"}, {"id":3,"name":"first"}, {"id":3,"name":"second"}]})");
  EXPECT_EQ(find_user_location(user, 3), Json::parse(R"({"id":3,"name":"first"})"));
  // 18446744073709551615 is 2^64-1 and would turn into -1 if cast to a signed type. It stands
  // earlier in the list, so such a cast would return that entry instead of "minus one".
  EXPECT_EQ(find_user_location(user, -1), Json::parse(R"({"id":-1,"name":"minus one"})"));
  // This is the lowest signed 64-bit value, written as a subtraction because its magnitude does
  // not fit a signed literal.
  EXPECT_FALSE(find_user_location(user, -1 - 0x7fffffffffffffffLL));
  EXPECT_FALSE(find_user_location(user, 4));
  EXPECT_FALSE(find_user_location(Json::parse("[1]"), 3));
}

TEST(AssembleAuthOutput, FallsBackForFieldsOfTheWrongKind) {
  struct Case {
    const char* user;
    const char* written;
  };
  // An id is kept when it is a non-negative integer, up to 2^64-1; -5, 5.0 and "5" become 0. Name
  // and email fall back to empty text, while user_media is copied whatever its kind and becomes
  // null when absent.
  const Case cases[] = {
      {R"({"id":5,"name":"Ana","email":"a@b","user_media":{"id":1}})",
       R"({"jwt":"t","user":{"id":5,"name":"Ana","email":"a@b","user_media":{"id":1},"location":{"id":3}}})"},
      {R"({"id":-5,"name":null,"email":7})",
       R"({"jwt":"t","user":{"id":0,"name":"","email":"","user_media":null,"location":{"id":3}}})"},
      {R"({"id":5.0,"user_media":null})",
       R"({"jwt":"t","user":{"id":0,"name":"","email":"","user_media":null,"location":{"id":3}}})"},
      {R"({"id":"5","user_media":[1]})",
       R"({"jwt":"t","user":{"id":0,"name":"","email":"","user_media":[1],"location":{"id":3}}})"},
      {R"({"id":18446744073709551615})",
       R"({"jwt":"t","user":{"id":18446744073709551615,"name":"","email":"","user_media":null,"location":{"id":3}}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_json(assemble_auth_output("t", Json::parse(c.user), Json{{"id", 3}})).dump(), c.written) << c.user;
  }
}

TEST_F(Logins, FaceLoginPassesTheBackendsSessionThrough) {
  // The unknown "extra" must be dropped and a null location accepted. The reply lists location
  // before user_media, but the session writes them the other way round.
  server.on("POST", "/api/face-auth", 200,
            R"({"jwt":"face.jwt","extra":1,"user":{"id":8,"name":"Bia","email":"b@h.br","location":null,)"
            R"("user_media":{"photo":{"url":"/b.webp"}}}})");
  auto session = face_authenticate(FaceAuthInput{{0.1f, 2.0f, -0.25f}, 3});
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(
      session->dump(),
      R"({"jwt":"face.jwt","user":{"id":8,"name":"Bia","email":"b@h.br","user_media":{"photo":{"url":"/b.webp"}},"location":null}})");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);  // no current-user read, no location check
  EXPECT_EQ(requests[0].target, "/api/face-auth");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + kServiceKey);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The floats are written in their shortest form: 0.1f widened to double would read
  // 0.10000000149011612. The whole number keeps its fraction as 2.0.
  EXPECT_EQ(requests[0].body, R"({"descriptor":[0.1,2.0,-0.25],"location":3})");
}

TEST_F(Logins, FaceLoginFailures) {
  struct Case {
    ScriptedReply reply;
    const char* error;  // exact, or "" for the JSON reader's own non-empty message
  };
  // Besides refusals, a reply with status 200 fails when it is empty, lacks the name or repeats
  // the jwt key.
  const Case cases[] = {
      {{401, R"({"error":"no match"})"}, "Failed to authenticate user: 401 Unauthorized"},
      {{404, ""}, "Failed to authenticate user: 404 Not Found"},
      {{200, ""}, ""},
      {{200, R"({"jwt":"j","user":{"id":8,"email":"e"}})"}, ""},
      {{200, R"({"jwt":"j","jwt":"k","user":{"id":8,"name":"n","email":"e"}})"}, ""},
  };
  for (const auto& c : cases) {
    server.on("POST", "/api/face-auth", {c.reply});
    auto session = face_authenticate(FaceAuthInput{{0.5f}, 3});
    ASSERT_FALSE(session) << c.reply.body;
    // An empty string has the terminator as its first character, so this is false for the cases
    // without a fixed message.
    if (*c.error) {
      EXPECT_EQ(session.error(), c.error);
    } else {
      EXPECT_FALSE(session.error().empty());
      EXPECT_THAT(session.error(), ::testing::Not(StartsWith("Failed to authenticate user")));
    }
  }
}

}  // namespace
}  // namespace kiosk
