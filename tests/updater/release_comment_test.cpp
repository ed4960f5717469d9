/*
 * Checks which trusted comments check_release_comment accepts for one fixed release and what its
 * errors say. A comment of the right form must match in program, version and platform, and the
 * error names just the fields that differ. A comment of any other form gets one common error
 * instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/updater/release_comment.hpp"

namespace kiosk::updater {
namespace {

// The fields follow the order of the comment: program, version, platform.
constexpr ExpectedRelease kExpected{"velmora-kelto", "2.2.0", "linux-x86_64"};

TEST(ReleaseComment, TheCommentThatNamesThisReleaseIsAccepted) {
  auto ok = check_release_comment("velmora-kelto 2.2.0 linux-x86_64", kExpected);
  EXPECT_TRUE(ok) << ok.error();
}

TEST(ReleaseComment, EachFieldThatDiffersIsNamedAndNoOther) {
  // These openings serve both ways: they must be absent for fields that match, and all present in
  // the case where all three differ.
  constexpr const char* kProgram = "for the program ";
  constexpr const char* kVersion = "for version ";
  constexpr const char* kPlatform = "for the platform ";
  struct Case {
    const char* comment;
    std::vector<std::string> named;  // fragments the error must hold
    std::vector<std::string> not_named;
  };
  // Versions must match as text here: 2.2.0+rebuilt has the same precedence as 2.2.0, yet it is
  // refused. The comma that ends some fragments shows that the version was printed up to its end.
  const std::vector<Case> cases{
      {"velmora-kelto 2.0.0 linux-x86_64", {"version 2.0.0, but the feed offers 2.2.0"}, {kProgram, kPlatform}},
      // A pre-release or a rebuild is another release, though close in precedence.
      {"velmora-kelto 2.2.0-rc.1 linux-x86_64", {"version 2.2.0-rc.1,"}, {kProgram, kPlatform}},
      {"velmora-kelto 2.2.0+rebuilt linux-x86_64", {"version 2.2.0+rebuilt,"}, {kProgram, kPlatform}},
      {"velmora-kelto 2.2.0 windows-x86_64", {"platform windows-x86_64, not for linux-x86_64"}, {kProgram, kVersion}},
      {"other-kiosk 2.2.0 linux-x86_64", {"program other-kiosk, not for velmora-kelto"}, {kVersion, kPlatform}},
      {"other-kiosk 1.0.0 linux-aarch64", {kProgram, kVersion, kPlatform}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    auto checked = check_release_comment(c.comment, kExpected);
    // Reading error() from a result that holds a value is undefined, so the test must stop here if
    // the comment was accepted.
    ASSERT_FALSE(checked);
    const std::string& error = checked.error();
    for (const auto& fragment : c.named) EXPECT_NE(error.find(fragment), std::string::npos) << error;
    for (const auto& fragment : c.not_named) EXPECT_EQ(error.find(fragment), std::string::npos) << error;
  }
}

TEST(ReleaseComment, ACommentNotOfTheThreeFieldFormIsRefused) {
  // The separator is exactly one space. A doubled, leading or trailing space makes an extra field,
  // and a tab separates nothing, so the right three words are still refused.
  for (const char* comment : {
           "",
           "timestamp:1765000000\tfile:velmora-kelto-2.2.0-linux-x86_64\thashed",  // minisign's own default
           "velmora-kelto 2.2.0",
           "velmora-kelto 2.2.0 linux-x86_64 extra",
           "velmora-kelto  2.2.0 linux-x86_64",
           "velmora-kelto 2.2.0 linux-x86_64 ",
           " velmora-kelto 2.2.0 linux-x86_64",
           "velmora-kelto\t2.2.0\tlinux-x86_64",
       }) {
    SCOPED_TRACE(comment);
    auto checked = check_release_comment(comment, kExpected);
    ASSERT_FALSE(checked);
    // Some of these comments hold all the expected values, so this message shows that the refusal
    // is about the form and not about a field.
    EXPECT_NE(checked.error().find("does not name a program, a version and a platform"), std::string::npos)
        << checked.error();
  }
}

}  // namespace
}  // namespace kiosk::updater
