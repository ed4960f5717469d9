// The gateway against the project's own content service (seeded test data).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>

#include "app/command_bodies.hpp"
#include "support/await.hpp"
#include "support/base64_text.hpp"
#include "support/content_service.hpp"

namespace kiosk {
namespace {

using namespace kiosk::testing;

// Runs the gateway's command bodies against a started content service and checks what comes back
// through them. SetUp starts a service for each test, and the bodies are then installed against
// its address with the same key. The fixture's helpers turn the callback calls into blocking ones
// that return a Result. Saves and deletes need a token, so those tests log in with a password
// first. Expected ids and names come from the seeded records and must change together with them.
const std::string kKey = std::string(128, 'a') + std::string(128, '5');

class AgainstContentService : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KIOSK_CONTENT_SERVICE
    const std::string binary = KIOSK_CONTENT_SERVICE;
#else
    const std::string binary = std::string(KIOSK_BINARY_DIR) + "/backend/kiosk-content-service";
#endif
#ifndef _WIN32
    // GTEST_SKIP returns from SetUp and the test body is then not run, so a build without the
    // binary shows skips instead of failures. On Windows this check is compiled out and a missing
    // binary is left to start() below.
    if (!std::filesystem::exists(binary)) GTEST_SKIP() << "kiosk-content-service is not built yet";
#endif
    std::string error;
    // The base URL is only known once the service has started, so the bodies are installed after
    // this. The assertion leaves SetUp on a null service_, before the next line would dereference
    // it.
    service_ = ContentService::start(binary, kKey, error);
    ASSERT_TRUE(service_) << error;
    install_gateway_bodies(bodies_, NativeSettings{service_->base_url(), kKey, "", false});
  }

  Result<Json> get(FetchDataAsyncInput input) {
    // The lambda moves out of input, so it can only be run once per call; the same holds for save
    // and remove.
    return await_json([&](BodyReply done) { bodies_.get(std::move(input), done); });
  }
  Result<Json> save(FetchDataAsyncInput input, const std::string& token) {
    return await_json([&](BodyReply done) { bodies_.save(std::move(input), token, done); });
  }
  Result<Json> remove(FetchDataAsyncInput input, const std::string& token) {
    return await_json([&](BodyReply done) { bodies_.remove(std::move(input), token, done); });
  }
  Result<Json> login(const std::string& user, const std::string& password, std::int64_t location) {
    return await_json([&](BodyReply done) { bodies_.authenticate(AuthInput{user, password, location}, done); });
  }
  std::string token_of_stock_user() {
    // An ASSERT macro cannot be used in a function that returns a value. A failed login is
    // therefore recorded as a failure and the test goes on with an empty token.
    auto session = login("estoque", "estoque-senha", 3);
    EXPECT_TRUE(session) << session.error();
    return session ? (*session)["jwt"].get<std::string>() : std::string();
  }
  // The newest kit-log entry that the filter selects, populated.
  Json latest_log(const std::string& filter) {
    // Sorting by id downwards puts the newest entry first, which is why taking element 0 is
    // enough. The populate list names the relations the tests look into.
    auto logs = get(FetchDataAsyncInput{"kit-logs", std::nullopt,
                                        filter + "&populate=kitLogType,user,kit,notifyLocations&sort=id:desc",
                                        std::nullopt, std::nullopt});
    EXPECT_TRUE(logs) << logs.error();
    // Gives a JSON null when the read fails or nothing matches. Callers check is_object() before
    // they index into the entry.
    if (!logs || (*logs)["data"].empty()) return nullptr;
    return (*logs)["data"][0];
  }

  // Member order matters here: tmpdir_ is built from temp_.path(), so temp_ must come first.
  // Destruction runs backwards, so bodies_ goes before the service it talks to, and the directory
  // goes last.
  TempDir temp_;
  ScopedTmpdir tmpdir_{temp_.path()};
  std::unique_ptr<ContentService> service_;
  CommandBodies bodies_;
};

TEST_F(AgainstContentService, KitMovedToStockLogsOnlyItsLocation) {
  const std::string token = token_of_stock_user();
  // Kit 2 starts in Cleaning (1).
  auto saved = save(FetchDataAsyncInput{"kits", "2", "populate=location", Json{{"location", 3}},
                                        LogInput{"location", std::nullopt, Json::array({3})}},
                    token);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)["data"]["location"]["id"], 3);

  // Filtering by kit keeps log entries of other kits out of the result.
  const Json entry = latest_log("filters[kit][id][$eq]=2");
  ASSERT_TRUE(entry.is_object());
  EXPECT_EQ(entry["kitLogType"]["code"], "location");
  EXPECT_EQ(entry["user"]["id"], 1);
  ASSERT_EQ(entry["notifyLocations"].size(), 1u) << entry.dump();
  EXPECT_EQ(entry["notifyLocations"][0]["id"], 3);
  ASSERT_TRUE(entry["oldData"].is_object()) << entry.dump();
  ASSERT_TRUE(entry["newData"].is_object()) << entry.dump();
  // One field on each side shows that the rest of the kit record stays out of the log. With
  // location 1 before and 3 after, oldData holds only location 1 and newData only location 3.
  EXPECT_EQ(entry["oldData"].size(), 1u);
  EXPECT_EQ(entry["newData"].size(), 1u);
  EXPECT_EQ(entry["oldData"]["location"]["id"], 1);
  EXPECT_EQ(entry["newData"]["location"]["id"], 3);
  EXPECT_EQ(entry["newData"]["location"]["name"], "Stock");
}

TEST_F(AgainstContentService, DeleteWithLogRecordsTheKitThenDeletesIt) {
  const std::string token = token_of_stock_user();
  auto created =
      save(FetchDataAsyncInput{"kits", std::nullopt, std::nullopt,
                               Json{{"name", "Kit Descartável"}, {"barcode", "76656c6d0000ffff"}}, std::nullopt},
           token);
  ASSERT_TRUE(created) << created.error();
  // The service picks the id, so it is taken from the reply and kept as text, the form the inputs
  // use. The comparison further down turns the logged number into text for the same reason.
  const std::string id = std::to_string((*created)["data"]["id"].get<long long>());

  auto deleted = remove(
      FetchDataAsyncInput{"kits", id, std::nullopt, std::nullopt, LogInput{"deleted", std::nullopt, std::nullopt}},
      token);
  ASSERT_TRUE(deleted) << deleted.error();

  const Json entry = latest_log("filters[kitLogType][code][$eq]=deleted");
  ASSERT_TRUE(entry.is_object());
  // A deletion has no pair of states to compare: the whole record goes into newData and oldData
  // stays null.
  EXPECT_TRUE(entry["oldData"].is_null());
  ASSERT_TRUE(entry["newData"].is_object()) << entry.dump();
  EXPECT_EQ(entry["newData"]["name"], "Kit Descartável");
  EXPECT_EQ(std::to_string(entry["newData"]["id"].get<long long>()), id);
  // Only updatedAt is taken out of the logged record; createdAt stays in.
  EXPECT_FALSE(entry["newData"].contains("updatedAt"));
  EXPECT_TRUE(entry["newData"].contains("createdAt"));

  // Reading the kit once more proves that the delete followed the log entry, and shows the error
  // text a missing record gives.
  auto gone = get(FetchDataAsyncInput{"kits", id, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "Failed to fetch data from Strapi: 404 Not Found");
}

TEST_F(AgainstContentService, PhotoSavedAsDataUrlReadsBackAsMediaWithFormats) {
  const std::string token = token_of_stock_user();
  // Kit 1's seeded photo is a 640x480 PNG: large enough for both formats.
  auto kit = get(FetchDataAsyncInput{"kits", "1", "populate=photo", std::nullopt, std::nullopt});
  ASSERT_TRUE(kit) << kit.error();
  const std::string seeded_url = (*kit)["data"]["photo"]["url"];
  // Media URLs are fetched from the service directly, outside the gateway, so the bytes compared
  // below have not passed through the code under test.
  httplib::Client files(service_->base_url());
  auto png = files.Get(seeded_url);
  ASSERT_TRUE(png && png->status == 200);

  // Kit 2 gets the bytes of kit 1's photo, which gives the test a known original to compare with
  // after the round trip.
  auto saved =
      save(FetchDataAsyncInput{"kits", "2", "populate=photo",
                               Json{{"photo", "data:image/png;base64," + base64_text(png->body)}}, std::nullopt},
           token);
  ASSERT_TRUE(saved) << saved.error();

  auto read = get(FetchDataAsyncInput{"kits", "2", "populate=photo", std::nullopt, std::nullopt});
  ASSERT_TRUE(read) << read.error();
  const Json photo = (*read)["data"]["photo"];
  ASSERT_TRUE(photo.is_object()) << read->dump();
  EXPECT_EQ(photo["mime"], "image/png");
  EXPECT_TRUE(photo["formats"]["thumbnail"]["url"].is_string()) << photo.dump();
  EXPECT_TRUE(photo["formats"]["small"]["url"].is_string()) << photo.dump();
  auto stored = files.Get(photo["url"].get<std::string>());
  ASSERT_TRUE(stored && stored->status == 200);
  // The stored original must be byte for byte what was sent; the smaller formats are extra files
  // beside it.
  EXPECT_EQ(stored->body, png->body);
}

TEST_F(AgainstContentService, PasswordLoginAdmitsOnlyAtTheUsersLocations) {
  auto session = login("estoque", "estoque-senha", 3);
  ASSERT_TRUE(session) << session.error();
  EXPECT_FALSE((*session)["jwt"].get<std::string>().empty());
  EXPECT_EQ((*session)["user"]["id"], 1);
  EXPECT_EQ((*session)["user"]["name"], "Ana Estoque");
  EXPECT_EQ((*session)["user"]["email"], "estoque@hospital.test");
  EXPECT_TRUE((*session)["user"]["user_media"].is_null());
  EXPECT_EQ((*session)["user"]["location"]["id"], 3);
  EXPECT_EQ((*session)["user"]["location"]["department"]["id"], 3);
  EXPECT_TRUE((*session)["user"]["location"]["module_role"].is_object());

  // The password is right here and only the location differs, so the refusal has its own text and
  // no HTTP status in it. A wrong password, tried next, fails with the service's status instead.
  auto elsewhere = login("estoque", "estoque-senha", 5);
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error(), "Location verification failed");

  auto wrong = login("estoque", "wrong", 3);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "Failed to authenticate user: 400 Bad Request");

  // This user has a picture, the counterpart to the null user_media checked for the first user.
  auto with_face = login("rosto", "rosto-senha", 2);
  ASSERT_TRUE(with_face) << with_face.error();
  EXPECT_TRUE((*with_face)["user"]["user_media"].is_object());
}

TEST_F(AgainstContentService, FaceLoginMatchesTheRegisteredDescriptor) {
  // Builds a descriptor of 128 equal values, so a single number is enough to describe a face in
  // this test.
  const auto face = [&](float value, std::uint64_t location) {
    return await_json([&](BodyReply done) {
      bodies_.face_authenticate(FaceAuthInput{std::vector<float>(128, value), location}, done);
    });
  };
  auto session = face(0.1f, 3);
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ((*session)["user"]["id"], 3);
  EXPECT_EQ((*session)["user"]["name"], "Carla Rosto");
  EXPECT_EQ((*session)["user"]["location"]["id"], 3);
  EXPECT_FALSE((*session)["jwt"].get<std::string>().empty());

  // Each of the 128 values is 0.8 away from the face accepted above, which is too far to match a
  // user.
  auto stranger = face(0.9f, 3);
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error(), "Failed to authenticate user: 401 Unauthorized");
}

}  // namespace
}  // namespace kiosk
