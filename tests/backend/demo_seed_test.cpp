// The demo hospital: every account signs in with its password and has a face on record,
// and seed pictures come only from beside the seed file.
#include <gtest/gtest.h>

#include <fstream>

#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// Runs the service through ServiceProcess in two ways. The DemoSeed tests share one instance
// seeded with "demo" and walk the accounts or the places over HTTP. SeedPictures instead starts a
// fresh instance for each path, on a small seed file it writes into a temporary folder, and reads
// the verdict from whether that instance becomes ready.
struct DemoAccount {
  std::string username;
  std::string password;
  int location;
};

// These must match the accounts in the demo seed. The location is what the face sign-in sends:
// estoque and supervisor both use 3, so there the descriptor has to decide, not the place.
const std::vector<DemoAccount> kAccounts = {
    {"limpeza", "demo-limpeza", 1},       {"inspecao", "demo-inspecao", 2}, {"estoque", "demo-estoque", 3},
    {"centro", "demo-centro", 4},         {"sala", "demo-sala", 5},         {"agenda", "demo-agenda", 9},
    {"supervisor", "demo-supervisor", 3},
};

class DemoSeed : public ::testing::Test {
 protected:
  // One instance serves the whole suite, so the tests must not depend on each other's changes; it
  // is owned by the static pointer until TearDownTestSuite.
  static void SetUpTestSuite() { service = new ServiceProcess({"--seed", "demo"}); }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test talks to a service that
  // never came up.
  void SetUp() override { ASSERT_TRUE(service->ready()) << service->start().output; }
  static ServiceProcess* service;
};
ServiceProcess* DemoSeed::service = nullptr;

TEST_F(DemoSeed, EveryAccountHasAPortraitAndADescriptorThatSignsOnlyItIn) {
  for (const auto& account : kAccounts) {
    SCOPED_TRACE(account.username);
    auto token = service->login(account.username, account.password);
    ASSERT_FALSE(token.empty());
    auto [status, me] =
        service->send_json("GET", "/api/users/me?populate=user_media.photo", nullptr, ServiceProcess::bearer(token));
    ASSERT_EQ(status, 200);
    const auto& media = me["user_media"];
    ASSERT_TRUE(media.is_object()) << me.dump();
    ASSERT_EQ(media["descriptor"].size(), 128u);
    EXPECT_EQ(media["photo"]["mime"], "image/jpeg");
    EXPECT_EQ(media["photo"]["width"], 480);
    auto picture = service->client().Get(media["photo"]["url"].get<std::string>());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    // A JPEG starts with these three bytes; the mime above is only what the record claims, while
    // this looks at the served content.
    EXPECT_EQ(picture->body.substr(0, 3), "\xFF\xD8\xFF");

    // The supervisor shares every place: each face must still find only its own account.
    auto [face_status, face] =
        service->send_json("POST", "/api/face-auth",
                           {{"descriptor", media["descriptor"]}, {"location", account.location}}, service->key());
    ASSERT_EQ(face_status, 200) << face.dump();
    EXPECT_EQ(face["user"]["id"], me["id"]);
  }
}

TEST_F(DemoSeed, TheFixedPlacesHavePortugueseNames) {
  // Sorted by id because the names are compared in order.
  auto [status, places] = service->get("/api/locations?filters[id][$lte]=3&sort=id");
  ASSERT_EQ(status, 200);
  std::vector<std::string> names;
  for (const auto& place : places["data"]) names.push_back(place["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Limpeza", "Inspeção", "Estoque"}));
}

class SeedPictures : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(SeedPictures, AreReadOnlyFromBesideTheSeedFile) {
  const auto& [name, accepted] = GetParam();
  // The process id keeps parallel runs apart and the hash keeps the cases apart; the name itself
  // holds slashes and could not be a folder name.
  auto dir = std::filesystem::temp_directory_path() /
             ("content-seed-file-" + std::to_string(getpid()) + "-" + std::to_string(std::hash<std::string>{}(name)));
  std::filesystem::create_directories(dir / "seed" / "pictures");
  std::filesystem::create_directories(dir / "run");
  const auto icon = std::filesystem::path(KIOSK_SOURCE_DIR) / "icons" / "32x32.png";
  std::filesystem::copy_file(icon, dir / "seed" / "pictures" / "kit.png");
  // A real picture outside the seed folder: "../outside.png" is then refused for where it lies,
  // not because the file is missing.
  std::filesystem::copy_file(icon, dir / "outside.png");
  const auto seed = dir / "seed" / "pictures.json";
  // Writes {"records":{"kits":[{"name":"Kit","photo":{"$file":...}}]}}. The stream is a temporary,
  // so the file is flushed and closed before the service starts.
  std::ofstream(seed) << kiosk::Json{{"records", {{"kits", {{{"name", "Kit"}, {"photo", {{"$file", name}}}}}}}}}.dump();

  ServiceProcess service({"--seed", seed.string()}, {}, dir / "run");
  EXPECT_EQ(service.ready(), accepted) << service.start().output;
  if (accepted) {
    auto kit = service.get("/api/kits/1?populate=photo").second;
    EXPECT_EQ(kit["data"]["photo"]["mime"], "image/png") << kit.dump();
  } else {
    // The message tells this refusal from any other failed start.
    EXPECT_NE(service.start().output.find("inside the seed folder"), std::string::npos) << service.start().output;
  }
  // Stopped by hand, since the object goes out of scope only after its folder is removed.
  service.stop();
  std::filesystem::remove_all(dir);
}

// A ".." is fine while the resolved path stays beside the seed file:
// "pictures/../pictures/kit.png" does, "pictures/../../outside.png" climbs one level too far.
INSTANTIATE_TEST_SUITE_P(Names, SeedPictures,
                         ::testing::Values(std::pair{std::string("pictures/kit.png"), true},
                                           std::pair{std::string("pictures/../pictures/kit.png"), true},
                                           std::pair{std::string("../outside.png"), false},
                                           std::pair{std::string("pictures/../../outside.png"), false},
                                           std::pair{std::string("/etc/hostname"), false}));

}  // namespace
