// Whether a kit-log entry names a file, read from the kept names, answers what
// a search of every entry's text for the file's hash would.
#include "kit_log_names.hpp"

#include <gtest/gtest.h>

#include "migrate.hpp"

namespace {

// The capitals case below spells this value out by hand, so the two must change together.
const std::string kHash = "0123456789abcdef01234567";  // as the service makes them: 24 hex digits

// A case carries no expected answer: the test works it out from text and hash.
struct NameCase {
  const char* what;
  std::string text;  // an entry's oldData as stored
  std::string hash;  // the file's
};

TEST(KitLogNames, AnEntryNamesAFileWhenItsTextHoldsTheHash) {
  // The glued case makes a run of 28 hex digits and the doubled one a run of 48, so the hash must
  // be found inside a longer run, not only as a whole one.
  const NameCase cases[] = {
      {"the photo as the kit-log writer posts it",
       R"({"photo":{"hash":")" + kHash + R"(","url":"/uploads/)" + kHash +
           R"(.png","formats":{"thumbnail":{"hash":"thumbnail_)" + kHash + R"("}}}})",
       kHash},
      {"only a reduced copy's address", R"({"photo":"/uploads/small_)" + kHash + R"(.jpg"})", kHash},
      {"another file's hash", R"({"photo":{"hash":"76543210fedcba9876543210"}})", kHash},
      {"the hash glued to further hex digits", R"({"note":"ff)" + kHash + R"(00"})", kHash},
      {"a hex run holding the hash twice over", R"({"note":")" + kHash + kHash + R"("})", kHash},
      {"the hash cut one digit short", R"({"photo":")" + kHash.substr(1) + R"("})", kHash},
      {"the hash in capitals", R"({"photo":"0123456789ABCDEF01234567"})", kHash},
      {"a hash of another shape (from another maker)", R"({"photo":"/uploads/foto_1.png"})", "foto_1"},
      {"a hash of another shape, absent", R"({"photo":"/uploads/foto_2.png"})", "foto_1"},
      {"a short hex hash", R"({"photo":"/uploads/abc123.png"})", "abc123"},
      {"no photo at all", R"({"location":{"id":3}})", kHash},
  };
  const auto& schema = content::Schema::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new in-memory database for each case keeps the names noted for one from answering for the
    // next.
    auto db = content::Database::open(":memory:");
    ASSERT_TRUE(db);
    ASSERT_TRUE(content::migrate(*db, schema));
    ASSERT_TRUE(db->run("INSERT INTO kit_logs (createdAt, updatedAt, oldData) VALUES ('x', 'x', ?)", {c.text}));
    ASSERT_TRUE(content::note_logged_names(*db, c.text));
    auto named = content::logged_anywhere(*db, schema, c.hash);
    ASSERT_TRUE(named) << named.error().message;
    // The expected answer is a plain, case-sensitive substring search. In the glued case the hash
    // is found at offset 11, so true is expected; in the capitals case it is not found, so false
    // is.
    EXPECT_EQ(*named, c.text.find(c.hash) != std::string::npos);
  }
}

TEST(KitLogNames, EntriesStoredBeforeTheNamesWereKeptAreReadAtTheFirstMigration) {
  const auto& schema = content::Schema::instance();
  auto db = content::Database::open(":memory:");
  ASSERT_TRUE(db);
  ASSERT_TRUE(content::migrate(*db, schema));
  const std::string other = "fedcba9876543210fedcba98";
  // One hash goes in oldData and the other in newData, so the test fails if the migration reads
  // only one of the two columns.
  ASSERT_TRUE(
      db->run("INSERT INTO kit_logs (createdAt, updatedAt, oldData, newData) VALUES ('x', 'x', ?, ?)",
              {R"({"photo":"/uploads/)" + kHash + R"(.png"})", R"({"photo":"/uploads/)" + other + R"(.png"})"}));
  ASSERT_TRUE(db->exec("DROP TABLE kit_log_names"));  // as a service from before left the file
  // Nothing here calls note_logged_names, so this second migrate has to make the table again and
  // fill it from the stored entry.
  ASSERT_TRUE(content::migrate(*db, schema));
  for (const auto& hash : {kHash, other}) {
    auto named = content::logged_anywhere(*db, schema, hash);
    // The first half checks that the lookup succeeded, the second that its answer is yes.
    ASSERT_TRUE(named && *named) << hash;
  }
  // Without this lookup, a logged_anywhere that answered yes to every hash would pass.
  auto absent = content::logged_anywhere(*db, schema, "000000000000000000000000");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

}  // namespace
