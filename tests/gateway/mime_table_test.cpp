/*
 * Checks the lookups between MIME types and file extensions in both directions, including their
 * fallbacks: an unknown or empty type gives "bin", and an unknown or empty extension gives
 * application/octet-stream.
 */
#include <gtest/gtest.h>

#include "gateway/mime_table.hpp"

namespace kiosk {
namespace {

TEST(MimeTable, GivesTheListedExtensionOrBin) {
  EXPECT_EQ(extension_for_mime("image/png"), "png");
  EXPECT_EQ(extension_for_mime("image/webp"), "webp");
  // Three extensions map to image/jpeg, but the reverse lookup can give just one, "jpe", so that
  // one must also be known to mime_for_extension.
  EXPECT_EQ(extension_for_mime("image/jpeg"), "jpe");
  EXPECT_EQ(extension_for_mime("application/x-unheard-of"), "bin");
  EXPECT_EQ(extension_for_mime(""), "bin");
}

TEST(MimeTable, GivesTheListedTypeOrOctetStream) {
  EXPECT_EQ(mime_for_extension("png"), "image/png");
  EXPECT_EQ(mime_for_extension("jpe"), "image/jpeg");
  EXPECT_EQ(mime_for_extension("jpeg"), "image/jpeg");
  EXPECT_EQ(mime_for_extension("jpg"), "image/jpeg");
  EXPECT_EQ(mime_for_extension("bin"), "application/octet-stream");
  EXPECT_EQ(mime_for_extension("zzz"), "application/octet-stream");
  EXPECT_EQ(mime_for_extension(""), "application/octet-stream");
}

// A photo's type must survive the trip through its temporary file's name.
TEST(MimeTable, TypeSurvivesTheExtensionRoundTrip) {
  for (const char* type :
       {"image/png", "image/webp", "image/jpeg", "image/gif", "image/bmp", "image/avif", "image/svg+xml",
        "application/pdf", "application/json", "text/plain", "text/csv", "application/octet-stream"}) {
    EXPECT_EQ(mime_for_extension(extension_for_mime(type)), type) << type;
  }
  // An unlisted type does not survive: it becomes "bin", which reads back as the generic type.
  EXPECT_EQ(mime_for_extension(extension_for_mime("application/x-unheard-of")), "application/octet-stream");
}

}  // namespace
}  // namespace kiosk
