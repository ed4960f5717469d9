// Password and face logins, session tokens, users/me and the access rules.
#include <gtest/gtest.h>

#include "shared_service.hpp"

using content_test::ServiceProcess;

namespace {

// Drives the running service over HTTP to check who may sign in, what a session token opens and
// which writes are refused. The tests share one service process, started once for the suite, and
// the reset before each test puts back the seed data, so fixed ids such as user 1, user 3 and kit
// 1 hold. Tests get tokens by password or face login and send them as bearer headers; the service
// key goes with reads, logins and face probes. Refusal tests compare the stored data before and
// after, or probe again, so a write that was refused yet took effect would fail them.
class SignIn : public content_test::SharedService {
 protected:
  // Without this, kits renamed and faces registered by one test would still be there for the next,
  // since the process and its database outlive a single test.
  void SetUp() override { service->reset(); }
  // Makes a face whose n numbers are all the same value, so distances are easy to work out: two
  // faces of 128 numbers with values a and b lie sqrt(128) * |a - b| apart, about 11.3 times the
  // difference. Values 0.1 and 0.11 are about 0.11 apart; a difference above roughly 0.044 exceeds
  // the threshold of 0.5. Another n gives a descriptor of the wrong length.
  static kiosk::Json descriptor(double value, std::size_t n = 128) {
    return kiosk::Json(std::vector<double>(n, value));
  }
};

// The commas are written as %2C because the string goes into the URL as it stands. Parents are
// listed beside their nested relations.
const std::string kMePopulate =
    "populate=user_media%2Cuser_media.photo%2Clocations%2Clocations.department%2Clocations.module_role%2C"
    "locations.module_role.modules%2Clocations.module_role.modules.submodules";

TEST_F(SignIn, PasswordLoginByNameOrEmail) {
  struct Case {
    std::string identifier, password;
    int status;
  };
  // The name and the email both work, the email in mixed case too. The refusals share the status
  // 400, so a wrong password cannot be told from an unknown name by its status.
  const std::vector<Case> cases = {
      {"estoque", "estoque-senha", 200}, {"ESTOQUE@hospital.test", "estoque-senha", 200},
      {"estoque", "wrong", 400},         {"estoque", "", 400},
      {"nobody", "estoque-senha", 400},  {"sala", "estoque-senha", 400},
  };
  for (const auto& c : cases) {
    auto [status, body] =
        service->send_json("POST", "/api/auth/local",
                           {{"identifier", c.identifier}, {"password", c.password}, {"location", 3}}, service->key());
    EXPECT_EQ(status, c.status) << c.identifier << "/" << c.password;
    if (c.status == 200) {
      EXPECT_EQ(body["user"]["id"], 1);
      EXPECT_EQ(body["user"]["email"], "estoque@hospital.test");
      EXPECT_EQ(body["user"]["name"], "Ana Estoque");
      EXPECT_FALSE(body["user"].contains("password"));
      // A rough check that a token is there at all; whether tokens are accepted is tested by using
      // them on users/me.
      EXPECT_EQ(body["jwt"].get<std::string>().size() > 20, true);
    } else {
      EXPECT_EQ(body["error"]["status"], 400);
      EXPECT_FALSE(body.contains("jwt"));
    }
  }
}

TEST_F(SignIn, UsersMeGivesTheLocationsWithTheirMenus) {
  auto token = service->login("estoque", "estoque-senha");
  auto [status, me] = service->send_json("GET", "/api/users/me?" + kMePopulate, nullptr, ServiceProcess::bearer(token));
  ASSERT_EQ(status, 200) << me.dump();
  EXPECT_EQ(me["id"], 1);
  EXPECT_FALSE(me.contains("password"));
  EXPECT_TRUE(me["user_media"].is_null());
  // Stops the test here when the list is empty, because the next line takes its first element.
  ASSERT_EQ(me["locations"].size(), 1u);
  const auto& location = me["locations"][0];
  EXPECT_EQ(location["id"], 3);
  EXPECT_EQ(location["department"]["name"], "Central de Material Esterilizado");
  EXPECT_EQ(location["module_role"]["always_connected"], true);
  // The checks inside the loop run only for the /stock module, so without this flag a menu that
  // lacks it would pass unnoticed.
  bool stock_found = false;
  for (const auto& module : location["module_role"]["modules"]) {
    if (module["url"] != "/stock") continue;
    stock_found = true;
    // The size is asserted before the elements are read, and the order counts: /kits comes before
    // /items.
    ASSERT_EQ(module["submodules"].size(), 2u);
    EXPECT_EQ(module["submodules"][0]["url"], "/kits");
    EXPECT_EQ(module["submodules"][1]["url"], "/items");
  }
  EXPECT_TRUE(stock_found);

  // The first user has no face record and gets a null user_media; this one has a record with a
  // photo, so both shapes of the reply are covered.
  auto face_user = service->login("rosto", "rosto-senha");
  auto [s2, me2] =
      service->send_json("GET", "/api/users/me?" + kMePopulate, nullptr, ServiceProcess::bearer(face_user));
  ASSERT_EQ(s2, 200);
  EXPECT_EQ(me2["user_media"]["photo"]["mime"], "image/png");
  EXPECT_EQ(me2["user_media"]["descriptor"].size(), 128u);
}

TEST_F(SignIn, TokensAreCheckedForSignatureAndExpiry) {
  // The token clock stands still, so "one second before expiry" holds on a slow machine too.
  auto clock = service->client();
  ASSERT_EQ(clock.Post("/__test/clock", R"({"freeze": true})", "application/json")->status, 200);
  auto token = service->login("estoque", "estoque-senha");
  ASSERT_FALSE(token.empty());
  std::string tampered = token;
  // A token is three parts joined by dots: header, claims, signature. This flips the lowest bit of
  // the third character after the first dot, so a 'J' there would become 'K', and the signature no
  // longer fits the claims.
  tampered[tampered.find('.') + 3] ^= 1;  // change the claims, keep the signature
  // Keeps the header, the claims and the last dot, and puts other text in place of the signature.
  std::string foreign_signature = token.substr(0, token.rfind('.') + 1) + "AAAA";
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  // Two kinds of refusal are told apart: 403 when no user is named (no header, or the service key,
  // which belongs to no user), and 401 when a header is sent that does not hold a valid token.
  const std::vector<Case> cases = {
      {"valid", ServiceProcess::bearer(token), 200},
      {"none", {}, 403},
      {"service key", service->key(), 403},
      {"garbage", ServiceProcess::bearer("not-a-token"), 401},
      {"tampered claims", ServiceProcess::bearer(tampered), 401},
      {"other signature", ServiceProcess::bearer(foreign_signature), 401},
      {"not bearer", {{"Authorization", "Basic abc"}}, 401},
  };
  for (const auto& c : cases) {
    auto [status, body] = service->send_json("GET", "/api/users/me", nullptr, c.headers);
    EXPECT_EQ(status, c.status) << c.what;
  }
  // 43199 seconds is one second short of 12 hours, so the token still works. The 2 seconds added
  // below bring the total to 43201, one second past, and it is refused. This relies on the clock
  // being frozen before the login.
  clock.Post("/__test/clock", R"({"advanceSeconds": 43199})", "application/json");
  EXPECT_EQ(service->send_json("GET", "/api/users/me", nullptr, ServiceProcess::bearer(token)).first, 200);
  clock.Post("/__test/clock", R"({"advanceSeconds": 2})", "application/json");
  EXPECT_EQ(service->send_json("GET", "/api/users/me", nullptr, ServiceProcess::bearer(token)).first, 401);
  // An expired token gets 401 on a write as well, not the 403 that a missing header or the service
  // key would get.
  EXPECT_EQ(service->send_json("PUT", "/api/kits/1", {{"data", {{"name", "x"}}}}, ServiceProcess::bearer(token)).first,
            401);
}

TEST_F(SignIn, AccessRulesRefuseAndChangeNothing) {
  auto token = service->login("estoque", "estoque-senha");
  // Each request is sent three times: key_status is expected with the service key, none_status
  // without a header, and bad_status with a user token spoiled by one extra character.
  struct Case {
    const char* what;
    std::string method, path;
    kiosk::Json body;
    int key_status, none_status, bad_status;
  };
  const kiosk::Json change = {{"data", {{"name", "changed"}}}};
  // The service key may read and pass on a password login but may not write. A spoiled token gets
  // 401 even on reads, so it is not treated like a missing one.
  const std::vector<Case> cases = {
      {"read a list", "GET", "/api/kits", nullptr, 200, 403, 401},
      {"read one", "GET", "/api/kits/1", nullptr, 200, 403, 401},
      {"read config", "GET", "/api/config", nullptr, 200, 403, 401},
      {"create", "POST", "/api/kits", change, 403, 403, 401},
      {"update", "PUT", "/api/kits/1", change, 403, 403, 401},
      {"delete", "DELETE", "/api/kits/2", nullptr, 403, 403, 401},
      {"update config", "PUT", "/api/config", {{"data", {{"kit_hours_availability", 9}}}}, 403, 403, 401},
      {"password login",
       "POST",
       "/api/auth/local",
       {{"identifier", "estoque"}, {"password", "estoque-senha"}},
       200,
       403,
       401},
  };
  // Taken before the refused requests and compared after them, since a status of 403 or 401 alone
  // would not show that nothing was written.
  auto kits_before = service->get("/api/kits").second["data"];
  auto config_before = service->get("/api/config").second["data"];
  for (const auto& c : cases) {
    EXPECT_EQ(service->send_json(c.method, c.path, c.body, service->key()).first, c.key_status) << c.what;
    EXPECT_EQ(service->send_json(c.method, c.path, c.body, {}).first, c.none_status) << c.what;
    EXPECT_EQ(service->send_json(c.method, c.path, c.body, ServiceProcess::bearer(token + "x")).first, c.bad_status)
        << c.what;
  }
  EXPECT_EQ(service->get("/api/kits").second["data"], kits_before);
  EXPECT_EQ(service->get("/api/config").second["data"], config_before);
  // The user's own token may write.
  EXPECT_EQ(service->send_json("PUT", "/api/kits/1", change, ServiceProcess::bearer(token)).first, 200);
}

TEST_F(SignIn, FaceLoginMatchesTheNearestFaceOfTheLocation) {
  struct Case {
    const char* what;
    kiosk::Json body;
    int status;
  };
  // The seeded face has the value 0.1. Probes 0.11 and 0.12 lie about 0.11 and 0.23 away, under
  // the threshold of 0.5, while 0.2 lies about 1.13 away. The 0.11 probe fails at location 5, so a
  // near face is not enough without the location. A well-formed request that matches nobody gets
  // 401, a malformed one 400.
  const std::vector<Case> cases = {
      {"close face, user's location", {{"descriptor", descriptor(0.11)}, {"location", 3}}, 200},
      {"close face, other location of the user", {{"descriptor", descriptor(0.12)}, {"location", 2}}, 200},
      {"close face, location the user lacks", {{"descriptor", descriptor(0.11)}, {"location", 5}}, 401},
      {"far face", {{"descriptor", descriptor(0.2)}, {"location", 3}}, 401},
      {"127 numbers", {{"descriptor", descriptor(0.1, 127)}, {"location", 3}}, 400},
      {"texts", {{"descriptor", std::vector<std::string>(128, "0.1")}, {"location", 3}}, 400},
      {"no location", {{"descriptor", descriptor(0.1)}}, 400},
  };
  for (const auto& c : cases) {
    auto [status, body] = service->send_json("POST", "/api/face-auth", c.body, service->key());
    EXPECT_EQ(status, c.status) << c.what << ": " << body.dump();
    if (status != 200) continue;
    const auto& user = body["user"];
    EXPECT_EQ(user["id"], 3) << c.what;
    EXPECT_EQ(user["email"], "rosto@hospital.test");
    // The reply must carry the location that was asked for, 3 in one case and 2 in the other, not
    // simply the user's first.
    EXPECT_EQ(user["location"]["id"], c.body["location"]);
    EXPECT_TRUE(user["location"]["department"].is_object());
    EXPECT_TRUE(user["location"]["module_role"]["modules"].is_array());
    EXPECT_TRUE(user["user_media"]["photo"]["url"].is_string());
    // A face login's token must open the same session as a password login's, so it is used on
    // users/me.
    auto token = body["jwt"].get<std::string>();
    EXPECT_EQ(service->send_json("GET", "/api/users/me", nullptr, ServiceProcess::bearer(token)).second["id"], 3);
  }
}

// Two faces at one place, both under the threshold of either probe: the nearer one signs in,
// whichever of them the service lists last.
TEST_F(SignIn, FaceLoginChoosesTheNearerOfTwoFacesAtOnePlace) {
  // estoque (user 1) and rosto (user 3, face 0.1 from the seed) both sign in at place 3.
  auto token = service->login("estoque", "estoque-senha");
  // Puts a second face, 0.13, beside the seeded 0.1. They are about 0.34 apart, close enough for a
  // probe between them to match both.
  auto [created, body] =
      service->send_json("POST", "/api/user-medias", {{"data", {{"user", 1}, {"descriptor", descriptor(0.13)}}}},
                         ServiceProcess::bearer(token));
  ASSERT_EQ(created, 200) << body.dump();
  // Each probe lies 0.06 from one face and 0.28 from the other (the threshold is 0.5).
  const std::vector<std::pair<double, int>> probes = {{0.105, 3}, {0.125, 1}};
  for (const auto& [value, user] : probes) {
    auto [status, face] = service->send_json("POST", "/api/face-auth",
                                             {{"descriptor", descriptor(value)}, {"location", 3}}, service->key());
    ASSERT_EQ(status, 200) << value << ": " << face.dump();
    EXPECT_EQ(face["user"]["id"], user) << "probe " << value;
  }
}

// A face record signs its user in, so a user token writes only its own user's.
TEST_F(SignIn, FaceRecordsAreWrittenOnlyForTheTokensOwnUser) {
  const auto estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
  // About 6.8 away from the seeded face at 0.1, so a later sign-in with it could succeed only if
  // one of the refused writes had stored it.
  const auto stranger_face = descriptor(-0.5);
  // The cases name the other user as a number, as text and as an object with an id, and also give
  // null or no user, so that no spelling gets round the ownership check.
  struct Case {
    const char* what;
    std::string method, path;
    kiosk::Json body;
  };
  // Face record 1 belongs to user 3 (rosto).
  const std::vector<Case> refused = {
      {"create for another user", "POST", "/api/user-medias", {{"data", {{"user", 3}, {"descriptor", stranger_face}}}}},
      {"another user as text", "POST", "/api/user-medias", {{"data", {{"user", "3"}, {"descriptor", stranger_face}}}}},
      {"another user as {id}",
       "POST",
       "/api/user-medias",
       {{"data", {{"user", {{"id", 3}}}, {"descriptor", stranger_face}}}}},
      {"create for nobody", "POST", "/api/user-medias", {{"data", {{"user", nullptr}, {"descriptor", stranger_face}}}}},
      {"create without a user", "POST", "/api/user-medias", {{"data", {{"descriptor", stranger_face}}}}},
      {"change another user's face", "PUT", "/api/user-medias/1", {{"data", {{"descriptor", stranger_face}}}}},
      {"take another user's record", "PUT", "/api/user-medias/1", {{"data", {{"user", 1}}}}},
      {"delete another user's face", "DELETE", "/api/user-medias/1", nullptr},
  };
  // Each user reads only their own face records: together the two users' views hold every record they could touch.
  const auto rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  // Joins both users' lists into one text, with the owner populated, so that a changed descriptor,
  // a new record or a record handed over would alter it.
  const auto faces = [&] {
    return service->send_json("GET", "/api/user-medias?populate=user", nullptr, rosto).second["data"].dump() +
           service->send_json("GET", "/api/user-medias?populate=user", nullptr, estoque).second["data"].dump();
  };
  const auto faces_before = faces();
  // Guards the comparison below: two empty or failed answers would also be equal.
  ASSERT_NE(faces_before.find("\"id\":1"), std::string::npos) << faces_before;
  for (const auto& c : refused) {
    auto [status, body] = service->send_json(c.method, c.path, c.body, estoque);
    // A record named by its id that is not the token's user's answers as a missing one.
    EXPECT_EQ(status, c.method == "POST" ? 403 : 404) << c.what << ": " << body.dump();
  }
  EXPECT_EQ(faces(), faces_before);
  // The registered descriptor does not open rosto's session; rosto's own face still does.
  EXPECT_EQ(
      service->send_json("POST", "/api/face-auth", {{"descriptor", stranger_face}, {"location", 3}}, service->key())
          .first,
      401);
  auto [status, face] =
      service->send_json("POST", "/api/face-auth", {{"descriptor", descriptor(0.1)}, {"location", 3}}, service->key());
  ASSERT_EQ(status, 200);
  EXPECT_EQ(face["user"]["id"], 3);

  // The user's own record: created, changed, kept from being handed over, deleted.
  auto [created, own] = service->send_json("POST", "/api/user-medias",
                                           {{"data", {{"user", 1}, {"descriptor", descriptor(0.3)}}}}, estoque);
  ASSERT_EQ(created, 200) << own.dump();
  // The id is taken from the reply, so the test does not depend on how the service numbers new
  // records.
  const std::string own_path = "/api/user-medias/" + std::to_string(own["data"]["id"].get<std::int64_t>());
  EXPECT_EQ(service->send_json("PUT", own_path, {{"data", {{"descriptor", descriptor(0.31)}}}}, estoque).first, 200);
  EXPECT_EQ(service->send_json("PUT", own_path, {{"data", {{"user", "1"}}}}, estoque).first, 200);
  // Handing over one's own record gets 403 and not 404, because the token's user may see this
  // record and only the new owner is refused. Naming the same owner as text, just above, is
  // accepted.
  EXPECT_EQ(service->send_json("PUT", own_path, {{"data", {{"user", 3}}}}, estoque).first, 403);
  EXPECT_EQ(service->send_json("DELETE", own_path, nullptr, estoque).first, 200);
  EXPECT_EQ(service->send_json("PUT", "/api/user-medias/999", {{"data", {{"user", 1}}}}, estoque).first, 404);
}

TEST_F(SignIn, NewestFaceRegistrationIsUsed) {
  auto token = service->login("estoque", "estoque-senha");
  auto [status, body] =
      service->send_json("POST", "/api/user-medias?populate=photo",
                         {{"data", {{"user", 1}, {"descriptor", descriptor(-0.3)}}}}, ServiceProcess::bearer(token));
  ASSERT_EQ(status, 200) << body.dump();
  // The probe -0.31 is about 0.11 from the face just registered at -0.3 and about 4.6 from the
  // seeded one at 0.1. The record id in the reply is then compared with that of the new record.
  auto [s2, face] = service->send_json("POST", "/api/face-auth", {{"descriptor", descriptor(-0.31)}, {"location", 3}},
                                       service->key());
  ASSERT_EQ(s2, 200);
  EXPECT_EQ(face["user"]["id"], 1);
  EXPECT_EQ(face["user"]["user_media"]["id"], body["data"]["id"]);
}

// A user keeps a few face records, and each write of one is seen by the next face sign-in (which
// answers the user's id).
TEST_F(SignIn, FaceRecordsPerUserAreBoundedAndEachWriteReachesTheFaceSignIn) {
  const auto rosto = ServiceProcess::bearer(service->login("rosto", "rosto-senha"));
  // Folds the outcome into one number: the user's id on success, or the status negated on failure,
  // so 3 means user 3 signed in and -401 means no face matched.
  const auto face_sign_in = [&](double value) {
    auto [status, body] = service->send_json("POST", "/api/face-auth",
                                             {{"descriptor", descriptor(value)}, {"location", 3}}, service->key());
    return status == 200 ? body["user"]["id"].get<std::int64_t>() : -status;
  };
  // Uses rosto's token for user 3, as a token may write only its own user's records.
  const auto create = [&](double value) {
    return service->send_json("POST", "/api/user-medias", {{"data", {{"user", 3}, {"descriptor", descriptor(value)}}}},
                              rosto);
  };
  // Record 1 is seeded; four more fit.
  std::vector<std::int64_t> ids{1};
  // The values are 0.2 apart, which makes neighbouring faces about 2.3 apart, far over the
  // threshold, so a probe can match one record at most.
  for (double value : {-0.2, -0.4, -0.6, -0.8}) {
    auto [status, body] = create(value);
    ASSERT_EQ(status, 200) << body.dump();
    ids.push_back(body["data"]["id"].get<std::int64_t>());
  }
  auto [refused, why] = create(0.7);
  EXPECT_EQ(refused, 400);
  EXPECT_EQ(why["error"]["message"], "A user keeps at most 5 face records: delete one before registering another");
  EXPECT_EQ(service->send_json("GET", "/api/user-medias", nullptr, rosto).second["meta"]["pagination"]["total"], 5);
  // The refused sixth face must not have been stored, neither in the list counted above nor among
  // the faces that sign-in compares.
  EXPECT_EQ(face_sign_in(0.7), -401);
  // Another user is not bounded by rosto's records.
  const auto estoque = ServiceProcess::bearer(service->login("estoque", "estoque-senha"));
  EXPECT_EQ(
      service
          ->send_json("POST", "/api/user-medias", {{"data", {{"user", 1}, {"descriptor", descriptor(0.5)}}}}, estoque)
          .first,
      200);

  EXPECT_EQ(face_sign_in(-0.4), 3);
  // Changed: the new descriptor signs in, the old one no longer.
  const std::string changed = "/api/user-medias/" + std::to_string(ids[2]);
  ASSERT_EQ(service->send_json("PUT", changed, {{"data", {{"descriptor", descriptor(0.9)}}}}, rosto).first, 200);
  EXPECT_EQ(face_sign_in(0.9), 3);
  // The nearest faces left, at -0.2 and -0.6, are about 2.3 away, so only a stale copy of the old
  // descriptor could still match.
  EXPECT_EQ(face_sign_in(-0.4), -401);
  // Deleted: it no longer signs in, and it leaves room for one more.
  ASSERT_EQ(service->send_json("DELETE", changed, nullptr, rosto).first, 200);
  EXPECT_EQ(face_sign_in(0.9), -401);
  // The same face that was refused at five records is accepted now that four remain.
  auto [made, record] = create(0.7);
  ASSERT_EQ(made, 200) << record.dump();
  EXPECT_EQ(face_sign_in(0.7), 3);
  // A reset starts again from the seed's faces.
  service->reset();
  // Both directions are checked: the seeded face signs in again, and the face registered before
  // the reset is gone from the comparison too.
  EXPECT_EQ(face_sign_in(0.1), 3);
  EXPECT_EQ(face_sign_in(0.7), -401);
}

}  // namespace
