/*
 * Feeds literal JSON to parse_release_feed and asks package_for_platform for one platform's entry.
 * The two split the checking: the first rejects a bad version, wrong top-level types and excessive
 * depth, while the second judges the entry it is asked for. A feed with a broken entry therefore
 * still parses, and the error comes with the lookup.
 */
#include <gtest/gtest.h>

#include "app/updater/release_feed.hpp"

namespace kiosk::updater {
namespace {

// Nothing is downloaded or verified in these tests; the addresses and signatures only have to come
// back unchanged.
constexpr const char* kFeed = R"({
  "version": "2.2.0-rc.1",
  "notes": "Novas telas",
  "pub_date": "2026-12-15T10:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://h.invalid/p-linux", "signature": "c2ln"},
    "windows-x86_64": {"url": "https://h.invalid/p.msi", "signature": "d2lu"}
  }
})";

TEST(ReleaseFeed, ReadsVersionNotesAndEachPlatformsPackage) {
  auto feed = parse_release_feed(kFeed);
  ASSERT_TRUE(feed) << feed.error();
  // The original text is kept beside the parsed numbers, with its pre-release part.
  EXPECT_EQ(feed->version_text, "2.2.0-rc.1");
  EXPECT_EQ(feed->version.minor, 2u);
  EXPECT_EQ(feed->notes, "Novas telas");
  EXPECT_EQ(feed->pub_date, "2026-12-15T10:00:00Z");

  auto linux_package = package_for_platform(*feed, "linux-x86_64");
  ASSERT_TRUE(linux_package) << linux_package.error();
  EXPECT_EQ(linux_package->url, "https://h.invalid/p-linux");
  EXPECT_EQ(linux_package->signature, "c2ln");
  auto windows_package = package_for_platform(*feed, "windows-x86_64");
  ASSERT_TRUE(windows_package) << windows_package.error();
  EXPECT_EQ(windows_package->url, "https://h.invalid/p.msi");
}

TEST(ReleaseFeed, NotesAndDateMayBeLeftOut) {
  // An empty platforms object is valid, though leaving it out is not. Absent notes and date become
  // empty strings, so callers cannot tell them from empty ones.
  auto feed = parse_release_feed(R"({"version": "3.0.0", "platforms": {}})");
  ASSERT_TRUE(feed) << feed.error();
  EXPECT_EQ(feed->notes, "");
  EXPECT_EQ(feed->pub_date, "");
}

TEST(ReleaseFeed, AMissingPlatformNamesVersionAndPlatform) {
  // The Windows entry lacks both url and signature, but that must not matter to a lookup for
  // Linux.
  auto feed = parse_release_feed(R"({"version": "3.0.0", "platforms": {"windows-x86_64": {}}})");
  ASSERT_TRUE(feed) << feed.error();
  auto package = package_for_platform(*feed, "linux-x86_64");
  ASSERT_FALSE(package);
  EXPECT_NE(package.error().find("3.0.0"), std::string::npos) << package.error();
  EXPECT_NE(package.error().find("linux-x86_64"), std::string::npos) << package.error();
}

TEST(ReleaseFeed, RejectsMalformedFeeds) {
  // The entries cover wrong top-level values, a missing or numeric version, a version of two
  // parts, and platforms missing or given as an array. Notes may be absent, but a number in their
  // place rejects the feed.
  for (const char* text :
       {"", "not json", "[]", R"("2.2.0")", R"({"platforms": {}})", R"({"version": 3, "platforms": {}})",
        R"({"version": "3.0", "platforms": {}})", R"({"version": "3.0.0"})", R"({"version": "3.0.0", "platforms": []})",
        R"({"version": "3.0.0", "notes": 5, "platforms": {}})"}) {
    EXPECT_FALSE(parse_release_feed(text)) << text;
  }
}

// The feed's platforms are copied, which recurses once per level.
TEST(ReleaseFeed, RejectsAFeedNestedTooDeep) {
  // The brackets balance, so depth is the only thing wrong with this feed: 100000 levels against a
  // limit of 64. The refusal has to come before the recursive copy, which could exhaust the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto feed = parse_release_feed(R"({"version": "3.0.0", "platforms": {"linux-x86_64": )" + deep + "}}");
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error(), "invalid update feed: JSON nested deeper than 64 levels");
}

TEST(ReleaseFeed, RejectsPlatformEntriesWithoutUrlOrSignature) {
  // In order: not an object, no url, no signature, an empty url, and a signature that is not a
  // string.
  for (const char* entry : {R"("https://h.invalid/p")", R"({"signature": "c2ln"})", R"({"url": "https://h/p"})",
                            R"({"url": "", "signature": "c2ln"})", R"({"url": "https://h/p", "signature": 1})"}) {
    auto feed =
        parse_release_feed(std::string(R"({"version": "3.0.0", "platforms": {"linux-x86_64": )") + entry + "}}");
    // The feed itself must parse, or the lookup below would have nothing to work on.
    ASSERT_TRUE(feed) << feed.error();
    EXPECT_FALSE(package_for_platform(*feed, "linux-x86_64")) << entry;
  }
}

}  // namespace
}  // namespace kiosk::updater
