/*
 * Checks the text rules of the scale's protocol without a port: reading a weight from a reply,
 * recognizing manufacturers, printing a weight and trimming a tare reply. The weight table shows
 * the outcome for whole replies, and the noise test pins down the character rule behind it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "devices/scale_protocol.hpp"

using namespace kiosk::scale;

struct WeightCase {
  // Must not be longer than reply_buffer_size: the padding length is an unsigned subtraction and
  // would wrap to a huge number.
  std::string reply;
  std::optional<float> weight;
};

class ParseWeight : public testing::TestWithParam<WeightCase> {};

TEST_P(ParseWeight, ReadsTheNumberBetweenNoise) {
  const auto& c = GetParam();
  // Replies reach the parser padded with zeros to the buffer's size.
  std::string padded = c.reply + std::string(reply_buffer_size - c.reply.size(), '\0');
  auto weight = parse_weight(padded);
  ASSERT_EQ(weight.has_value(), c.weight.has_value()) << testing::PrintToString(c.reply);
  if (c.weight) {
    EXPECT_FLOAT_EQ(*weight, *c.weight);
  }
}

// Noise is stripped only at the ends. In "S+3" the plus goes and 3 is left; in "S 1e2 g" the e
// stands between digits, stays, and gives 100. "S 1e39" is well formed but above the largest
// float, about 3.4e38, so it gives no weight.
INSTANTIATE_TEST_SUITE_P(Replies, ParseWeight,
                         testing::Values(WeightCase{"S 12.5 kg\r\n", 12.5f}, WeightCase{"S-0.02", -0.02f},
                                         WeightCase{"S+3", 3.0f}, WeightCase{"S   0.750kg", 0.75f},
                                         WeightCase{"S 1e2 g", 100.0f}, WeightCase{"S 7.", 7.0f},
                                         WeightCase{" S 12.5", std::nullopt}, WeightCase{"s 12.5", std::nullopt},
                                         WeightCase{"S", std::nullopt}, WeightCase{"S kg\r\n", std::nullopt},
                                         WeightCase{"S 12,5", std::nullopt},
                                         WeightCase{"S 1.0\r\nS 1.1\r\n", std::nullopt},
                                         WeightCase{"S 1.2.3", std::nullopt}, WeightCase{"S -", std::nullopt},
                                         WeightCase{"S 1e39", std::nullopt},
                                         // Arabic-Indic digits count as numeric, so they are not stripped,
                                         // and then the number does not parse.
                                         WeightCase{"S 12.5\xd9\xa3", std::nullopt}, WeightCase{"OK", std::nullopt}));

TEST(WeightNoise, OnlyNumericCharactersPointAndMinusAreKept) {
  for (char32_t kept : {U'0', U'9', U'.', U'-', U'\u0663' /* Arabic-Indic 3 */, U'\u00BD' /* ½ */,
                        U'\u216B' /* Roman numeral twelve */, U'\uFF15' /* fullwidth 5 */}) {
    EXPECT_FALSE(is_weight_noise(kept)) << static_cast<unsigned>(kept);
  }
  // The plus is noise while the minus is kept, so a sign survives only where it changes the value.
  for (char32_t noise : {U' ', U'+', U',', U'\r', U'\n', U'\0', U'S', U'k', U'g', U'\u00B0', U'e'}) {
    EXPECT_TRUE(is_weight_noise(noise)) << static_cast<unsigned>(noise);
  }
}

// The text may stand anywhere in the name, as in "Made by wch.cn", but "wch" alone is too short to
// match.
TEST(ScaleManufacturer, WchIsCaseSensitiveAndProlificIsNot) {
  struct Case {
    const char* text;
    bool matches;
  } cases[] = {
      {"wch.cn", true},   {"Made by wch.cn", true}, {"WCH.CN", false}, {"Prolific Technology Inc.", true},
      {"PROLIFIC", true}, {"prolific", true},       {"FTDI", false},   {"", false},
      {"wch", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matches_scale_manufacturer(c.text), c.matches) << c.text;
}

// The shortest digits that read back as the same float are wanted: 0.1f gives "0.1", not the
// longer digits of its exact value.
TEST(WeightText, ShortestRoundTripWithoutExponent) {
  struct Case {
    float weight;
    const char* text;
  } cases[] = {
      {12.5f, "12.5"},      {-0.02f, "-0.02"},       {3.0f, "3"}, {0.1f, "0.1"}, {1e10f, "10000000000"},
      {1e-7f, "0.0000001"}, {1234.567f, "1234.567"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_weight(c.weight), c.text) << c.weight;
}

// Lengths are passed because the strings contain zeros. In the last case five bytes become four:
// the zero at the end goes, the one in front stays.
TEST(TareReply, OnlyTrailingZerosAreStripped) {
  EXPECT_EQ(strip_trailing_zeros(std::string("OK\0\0\0", 5)), "OK");
  EXPECT_EQ(strip_trailing_zeros(std::string("OK\r\n\0\0", 6)), "OK\r\n");
  EXPECT_EQ(strip_trailing_zeros(std::string("\0 OK\0", 5)), std::string("\0 OK", 4));
}
