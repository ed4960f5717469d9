/*
 * Pins down how data URLs are split and how strictly their base64 content is decoded.
 * parse_data_url separates type and content without decoding, decode_base64 turns the content into
 * bytes, and read_page_data_url gives type and bytes in one step. The tests are tables of input
 * and expected result, so a new rule usually needs just a new row.
 */
#include <gtest/gtest.h>

#include "gateway/data_url.hpp"

namespace kiosk {
namespace {

TEST(ParseDataUrl, SplitsTypeAndContent) {
  struct Case {
    const char* text;
    const char* mime;
    const char* content;
  };
  // The type ends at the first semicolon, colon or comma after the prefix and may be empty. The
  // base64 marker is not required, and the content is returned still encoded, even when empty.
  const Case cases[] = {
      {"data:image/png;base64,iVBORw0KGgo=", "image/png", "iVBORw0KGgo="},
      {"data:image/webp;charset=x;base64,AAAA", "image/webp", "AAAA"},
      {"data:;base64,QQ==", "", "QQ=="},
      {"data:image/png,QQ==", "image/png", "QQ=="},
      {"data:text/plain:extra;base64,QQ==", "text/plain", "QQ=="},
      {"data:image/png;base64,", "image/png", ""},
  };
  for (const auto& c : cases) {
    auto parts = parse_data_url(c.text);
    ASSERT_TRUE(parts) << c.text << ": " << parts.error();
    EXPECT_EQ(parts->first, c.mime) << c.text;
    EXPECT_EQ(parts->second, c.content) << c.text;
  }
}

TEST(ParseDataUrl, RefusesWithThePartTexts) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The number of commas is judged before the prefix: the first three rows do not split into
  // exactly two parts, so even ",," gets the base64 text. Only the last row splits properly and
  // then fails for its missing "data:".
  const Case cases[] = {
      {"data:image/png;base64,QQ==,QQ==", "Invalid base64 data"},
      {"data:image/png;base64", "Invalid base64 data"},
      {",,", "Invalid base64 data"},
      {"image/png;base64,QQ==", "Invalid MIME type"},
  };
  for (const auto& c : cases) {
    auto parts = parse_data_url(c.text);
    ASSERT_FALSE(parts) << c.text;
    EXPECT_EQ(parts.error(), c.error) << c.text;
  }
}

TEST(DecodeBase64, AcceptsCanonicalPaddedStandardBase64) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // The row with a zero byte gives its length, since a string built from the bare literal would
  // end at that byte.
  const Case cases[] = {
      {"", ""},        {"QQ==", "A"},        {"QUI=", "AB"},
      {"QUJD", "ABC"}, {"+/8=", "\xFB\xFF"}, {"AAE=", std::string("\x00\x01", 2)},
  };
  for (const auto& c : cases) {
    auto bytes = decode_base64(c.text);
    ASSERT_TRUE(bytes) << c.text << ": " << bytes.error();
    EXPECT_EQ(*bytes, c.bytes) << c.text;
  }
}

TEST(DecodeBase64, RefusesEverythingElse) {
  // One byte fills the first character and two bits of the second, so the other four bits must be
  // zero. Q is 010000 and passes; R is 010001 and is refused.
  const char* cases[] = {
      "QQ",        // padding missing
      "QUI",       // padding missing
      "QQ=",       // short padding
      "QR==",      // trailing bits set: not canonical
      "QUJ=",      // trailing bits set
      "QQ==QQ==",  // padding in the middle
      "Q===",     "====",
      "QU I",    // white space
      "QUJD\n",  // line break
      "-_8=",    // URL-safe alphabet
      "QUJ*",
  };
  for (const char* text : cases) {
    auto bytes = decode_base64(text);
    EXPECT_FALSE(bytes) << text;
    if (!bytes) {
      // Only the presence of an error text is checked, so its wording may change freely.
      EXPECT_FALSE(bytes.error().empty()) << text;
    }
  }
}

TEST(ReadPageDataUrl, TakesTheTypeAndBytesOfTheDataUrlsThePageWrites) {
  struct Case {
    const char* text;
    const char* mime;
    std::string bytes;
  };
  // The content comes back decoded here, so "UE5HIQ==" becomes the four bytes "PNG!". The last row
  // shows that an unusual type is passed on unchanged and that zero bytes survive.
  const Case cases[] = {
      {"data:image/png;base64,UE5HIQ==", "image/png", "PNG!"},
      {"data:image/webp;base64,V0VCUA==", "image/webp", "WEBP"},
      {"data:image/jpeg;base64,SlBH", "image/jpeg", "JPG"},
      {"data:application/vnd.x+odd;base64,AAE=", "application/vnd.x+odd", std::string("\x00\x01", 2)},
  };
  for (const auto& c : cases) {
    auto read = read_page_data_url(c.text);
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(read->mime, c.mime);
    EXPECT_EQ(read->bytes, c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace kiosk
