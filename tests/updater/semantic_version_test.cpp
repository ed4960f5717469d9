/*
 * Checks the parser and the ordering of semantic versions. Pairs in rising order are compared both
 * ways, pairs of equal rank must compare as zero, and malformed texts must fail to parse. One
 * further test looks at the parsed parts directly.
 */
#include <gtest/gtest.h>

#include "app/updater/semantic_version.hpp"

namespace kiosk::updater {
namespace {

// The pair must differ in precedence, since the test demands a strict result in both directions.
struct Ordered {
  const char* lower;
  const char* higher;
};

class VersionOrder : public testing::TestWithParam<Ordered> {};

TEST_P(VersionOrder, LowerSortsBelowHigher) {
  auto lower = parse_semantic_version(GetParam().lower);
  auto higher = parse_semantic_version(GetParam().higher);
  ASSERT_TRUE(lower) << lower.error();
  ASSERT_TRUE(higher) << higher.error();
  EXPECT_TRUE(compare_versions(*lower, *higher) < 0);
  // The reverse check catches a comparison that answers "less" whatever the order of its
  // arguments.
  EXPECT_TRUE(compare_versions(*higher, *lower) > 0);
}

// Pre-release identifiers are compared one at a time. alpha is below alpha.1 because the longer
// list wins when the shared part is equal, 1 is below beta because numbers rank below words, and
// rc.2 is below rc.10 because 2 < 10.
INSTANTIATE_TEST_SUITE_P(Precedence, VersionOrder,
                         testing::Values(Ordered{"2.1.1", "2.1.2"}, Ordered{"2.1.1", "2.2.0"},
                                         Ordered{"2.1.1", "3.0.0"},
                                         // numbers, not text: 9 < 10
                                         Ordered{"2.9.0", "2.10.0"}, Ordered{"2.1.9", "2.1.10"},
                                         // a pre-release is below its release, above the one before
                                         Ordered{"2.1.1-rc.1", "2.1.1"}, Ordered{"2.1.1", "2.1.2-rc.1"},
                                         Ordered{"1.0.0-alpha", "1.0.0-alpha.1"},
                                         Ordered{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                                         Ordered{"1.0.0-alpha.beta", "1.0.0-beta"},
                                         Ordered{"1.0.0-rc.2", "1.0.0-rc.10"}, Ordered{"1.0.0-rc.99", "1.0.0-rc.100"}));

TEST(VersionOrder, EqualWhenOnlyBuildOrPrefixDiffers) {
  // Build metadata after the plus sign and a leading v have no effect on rank.
  for (auto [a, b] :
       {std::pair{"2.1.1", "2.1.1+build.7"}, std::pair{"2.1.1", "v2.1.1"}, std::pair{"2.1.1-rc.1+x", "2.1.1-rc.1"}}) {
    auto va = parse_semantic_version(a);
    auto vb = parse_semantic_version(b);
    ASSERT_TRUE(va && vb) << a << " / " << b;
    EXPECT_TRUE(compare_versions(*va, *vb) == 0) << a << " / " << b;
  }
}

TEST(VersionParse, RejectsWhatIsNotASemanticVersion) {
  // Numbers may not have leading zeros, in the pre-release part either, and no identifier may be
  // empty. The last text has twenty nines, more than 64 bits can hold, and must be refused rather
  // than wrap around.
  for (const char* text : {"", "2.1", "2.1.1.1", "02.1.1", "2.01.1", "2.1.x", "2.1.1-", "2.1.1-rc..1", "2.1.1-01",
                           "2.1.1+", "2.1.1-rc_1", " 2.1.1", "-1.0.0", "2..1", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
  }
}

TEST(VersionParse, ReadsTheParts) {
  auto v = parse_semantic_version("12.0.345-rc.2.x-y+sha.1");
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(v->major, 12u);
  EXPECT_EQ(v->minor, 0u);
  EXPECT_EQ(v->patch, 345u);
  // Only dots split the list: the hyphen in x-y belongs to its identifier, and the text from the
  // plus sign on is left out.
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "2", "x-y"}));
}

}  // namespace
}  // namespace kiosk::updater
