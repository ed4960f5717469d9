/*
 * Runs the release-making program as a child process on a 5000-byte dummy package, then reads its
 * output back through the updater's own feed parser and signature check. A change to either side
 * that breaks their agreement on format shows up here. Runs within one test share an output
 * directory, so a later run starts from the feed an earlier one left.
 */
#include <gtest/gtest.h>

#include "app/updater/minisign.hpp"
#include "app/updater/release_feed.hpp"
#include "support/child_process.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"

namespace kiosk::updater {
namespace {

class MakeRelease : public testing::Test {
 protected:
  void SetUp() override {
    key_ = test::make_signing_key(dir_.path(), "release");
    package_ = dir_ / "kiosk-build";
    test::write_file(package_, std::string(5000, 'k'));
  }

  test::ChildResult run(const std::string& version, const std::string& platform,
                        const std::string& base_url = "https://dl.velmora.invalid/kiosk/") {
    return test::run_child({MAKE_RELEASE, "-o", out_.string(), "-p", platform, "-n", "notas da versão",
                            package_.string(), version, key_.secret_file.string(), base_url});
  }

  // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. After a
  // parse failure the caller gets an empty feed and carries on to its own checks.
  ReleaseFeed feed() {
    auto parsed = parse_release_feed(test::read_file(out_ / "latest.json"));
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed.value_or(ReleaseFeed{});
  }

  // Must stay above out_, whose initializer reads it; members are initialized in declaration
  // order.
  test::TempDir dir_;
  std::filesystem::path out_ = dir_ / "out";
  std::filesystem::path package_;
  test::SigningKey key_;
};

TEST_F(MakeRelease, WritesAFeedWhoseSignatureVerifiesTheCopiedPackage) {
  auto made = run("2.2.0", "linux-x86_64");
  ASSERT_EQ(made.exit_status, 0) << made.err;

  auto release = feed();
  EXPECT_EQ(release.version_text, "2.2.0");
  EXPECT_EQ(release.notes, "notas da versão");
  EXPECT_FALSE(release.pub_date.empty());
  auto package = package_for_platform(release, "linux-x86_64");
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->url, "https://dl.velmora.invalid/kiosk/velmora-kelto-2.2.0-linux-x86_64");

  auto bytes = test::read_file(out_ / "velmora-kelto-2.2.0-linux-x86_64");
  EXPECT_EQ(bytes, test::read_file(package_));
  // The feed holds the whole minisign signature text in base64, so it is decoded before parsing.
  auto minisig = decode_base64(package->signature);
  ASSERT_TRUE(minisig);
  auto signature = parse_minisign_signature(*minisig);
  ASSERT_TRUE(signature) << signature.error();
  EXPECT_EQ(signature->trusted_comment, "velmora-kelto 2.2.0 linux-x86_64");
  auto key = parse_public_key_setting(key_.setting);
  ASSERT_TRUE(key);
  // Checks the bytes of the copy in the output directory, which is the file the feed's URL names.
  auto ok = verify_minisign({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, *signature, *key);
  EXPECT_TRUE(ok) << ok.error();
}

TEST_F(MakeRelease, KeepsOtherPlatformsOfTheSameVersionAndDropsOlderOnes) {
  ASSERT_EQ(run("2.2.0", "linux-x86_64").exit_status, 0);
  ASSERT_EQ(run("2.2.0", "windows-x86_64").exit_status, 0);
  auto both = feed();
  EXPECT_TRUE(package_for_platform(both, "linux-x86_64"));
  auto windows = package_for_platform(both, "windows-x86_64");
  ASSERT_TRUE(windows) << windows.error();
  // The input file has no extension, so .msi has to come from the platform; the Linux name gets
  // none.
  EXPECT_TRUE(windows->url.ends_with("/velmora-kelto-2.2.0-windows-x86_64.msi")) << windows->url;

  // A new version starts the platform list afresh: 2.3.0 has only Linux, and the 2.2.0 Windows
  // entry must not be offered under it.
  ASSERT_EQ(run("2.3.0", "linux-x86_64").exit_status, 0);
  auto newer = feed();
  EXPECT_EQ(newer.version_text, "2.3.0");
  EXPECT_TRUE(package_for_platform(newer, "linux-x86_64"));
  EXPECT_FALSE(package_for_platform(newer, "windows-x86_64"));
}

TEST_F(MakeRelease, RefusesBadVersionsAndInsecureAddresses) {
  struct Case {
    const char* version;
    const char* base_url;
  };
  for (auto [version, base_url] : {Case{"2.2", "https://dl.invalid"}, Case{"v2.2.0 ", "https://dl.invalid"},
                                   Case{"2.2.0", "http://dl.invalid"}, Case{"2.2.0", "dl.invalid"}}) {
    auto made = run(version, "linux-x86_64", base_url);
    EXPECT_NE(made.exit_status, 0) << version << " " << base_url;
    // A refused run must leave no feed behind. The cases share out_, so a file written by one
    // would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(out_ / "latest.json")) << version << " " << base_url;
  }
}

}  // namespace
}  // namespace kiosk::updater
