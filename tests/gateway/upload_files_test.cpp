#include <gtest/gtest.h>

#include "gateway/upload_files.hpp"
#include "support/temp_dir.hpp"

namespace kiosk {
namespace {

using testing::file_bytes;
using testing::TempDir;

TEST(StoreDataUrlFields, WritesEachDataUrlToItsOwnFileAndPutsThePathInTheField) {
  TempDir dir;
  Json body = {{"photo", "data:image/png;base64,UE5HIQ=="},
               {"name", "A"},
               {"thumb", "data:application/x-odd;base64,AAE="},
               {"Upper", "Data:image/png;base64,QQ=="},
               {"count", 3}};
  auto stored = store_data_url_fields(body, dir.path());
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_EQ(stored->size(), 2u);

  const auto& photo = stored->at("photo");
  EXPECT_EQ(photo.parent_path(), dir.path());
  EXPECT_TRUE(photo.filename().string().starts_with("temp_photo")) << photo;
  EXPECT_EQ(photo.extension(), ".png");
  EXPECT_EQ(file_bytes(photo), "PNG!");
  EXPECT_EQ(body["photo"], photo.string());

  const auto& thumb = stored->at("thumb");
  EXPECT_EQ(thumb.extension(), ".bin");
  EXPECT_EQ(file_bytes(thumb), std::string("\x00\x01", 2));

  EXPECT_EQ(body["name"], "A");
  EXPECT_EQ(body["Upper"], "Data:image/png;base64,QQ==");  // the prefix is case-sensitive
  EXPECT_EQ(body["count"], 3);
}

// Saves running at once with a photo under the same key must not upload
// each other's photo.
TEST(StoreDataUrlFields, TwoSavesWithTheSameKeyKeepTheirOwnFiles) {
  TempDir dir;
  Json first = {{"photo", "data:image/png;base64,Zmlyc3Q="}};
  Json second = {{"photo", "data:image/png;base64,c2Vjb25k"}};
  auto a = store_data_url_fields(first, dir.path());
  auto b = store_data_url_fields(second, dir.path());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->at("photo"), b->at("photo"));
  EXPECT_EQ(file_bytes(a->at("photo")), "first");
  EXPECT_EQ(file_bytes(b->at("photo")), "second");
}

TEST(StoreDataUrlFields, AKeyCannotLeadTheFileOutOfTheDirectory) {
  TempDir dir;
  Json body = {{"../../escape/x", "data:image/png;base64,QQ=="}, {"a/b\\c", "data:image/png;base64,QQ=="}};
  auto stored = store_data_url_fields(body, dir.path());
  ASSERT_TRUE(stored) << stored.error();
  for (const auto& [key, path] : *stored) {
    EXPECT_EQ(path.parent_path(), dir.path()) << key;
    EXPECT_TRUE(path.filename().string().starts_with("temp_")) << key;
  }
}

// Only a whole data URL as the page writes one becomes a file; every other text stays the
// text it is, even one that begins with "data:" (Portuguese for "date").
TEST(StoreDataUrlFields, TextThatIsNotAWholeDataUrlStaysText) {
  const char* texts[] = {
      "data: 12/05 revisar pin\u00e7a",
      "data:12/05, revisar",
      "data:",
      "data:image/png;base64,QQ==,QQ==",       // a second comma
      "data:image/png;base64,QQ",              // padding missing
      "data:image/png;base64,QR==",            // not canonical
      "data:image/png;base64,Q Q==",           // white space
      "data:image/png;base64,QQ==\n",          // a line break after it
      "data:image/png;base64,",                // nothing encoded
      "data:image/png,QQ==",                   // not Base64
      "data:;base64,QQ==",                     // no MIME type
      "data:image;base64,QQ==",                // no subtype
      "data:image/p ng;base64,QQ==",           // a blank in the type
      "data:image/png;charset=x;base64,QQ==",  // a parameter the page never writes
  };
  for (const char* text : texts) {
    TempDir dir;
    Json body = {{"a_photo", "data:image/png;base64,QQ=="}, {"b_note", text}};
    auto stored = store_data_url_fields(body, dir.path());
    ASSERT_TRUE(stored) << text << ": " << stored.error();
    EXPECT_EQ(stored->size(), 1u) << text;
    EXPECT_EQ(body["b_note"], text);
    EXPECT_EQ(file_bytes(body["a_photo"].get<std::string>()), "A") << text;
  }
}

TEST(StoreDataUrlFields, UnwritableDirectoryFailsWithTheCreateText) {
  Json body = {{"photo", "data:image/png;base64,QQ=="}};
  auto stored = store_data_url_fields(body, "/nonexistent-dir-for-gateway-test");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Failed to create temp file");
}

TEST(StoreDataUrlFields, LeavesBodiesThatAreNotObjectsAlone) {
  TempDir dir;
  for (Json body : {Json(nullptr), Json::array({"data:image/png;base64,QQ=="}), Json("data:image/png;base64,QQ==")}) {
    const Json before = body;
    auto stored = store_data_url_fields(body, dir.path());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->empty());
    EXPECT_EQ(body, before);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace kiosk
