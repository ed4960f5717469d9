/*
 * Tests the pure functions that work out what a kit log entry says, with no server involved. They
 * cover comparing two records field by field, building the populate query, reducing a record to
 * the fields a body names, and writing the entry as text with sorted keys. Inputs are written as
 * JSON text, which keeps the difference between 5 and 5.0 visible in the tables.
 */
#include <gtest/gtest.h>

#include "gateway/json_compare.hpp"
#include "gateway/kit_log_data.hpp"

namespace kiosk {
namespace {

Json parse(const char* text) {
  return Json::parse(text);
}

// A null pointer stands for a side that is absent, while the text "null" parses to a JSON null
// that is present. The tables use both.
std::optional<Json> side(const char* text) {
  if (text == nullptr) return std::nullopt;
  return parse(text);
}

// Dumping to text lets the tables tell an absent value from a JSON null, and 5 from 5.0.
std::string text_of(const std::optional<Json>& value) {
  return value ? value->dump() : "absent";
}

TEST(DiffRecords, KeepsOnlyChangedFields) {
  struct Case {
    const char* old_side;  // nullptr: absent
    const char* new_side;
    const char* old_data;  // "absent" when nothing is recorded
    const char* new_data;
  };
  // Key order inside an object does not count as a change, but array order and integer against
  // float do. A field found on one side only is recorded on that side, even when its value is
  // null. An absent or null side makes the whole other object count as changed, while a side that
  // is a list or text leaves both results absent.
  const Case cases[] = {
      {R"({"a":1,"b":2})", R"({"a":1,"b":3})", R"({"b":2})", R"({"b":3})"},
      {R"({"a":5})", R"({"a":5.0})", R"({"a":5})", R"({"a":5.0})"},
      {R"({"a":5.0})", R"({"a":5.0})", "absent", "absent"},
      {R"({"a":-3})", R"({"a":-3})", "absent", "absent"},
      {R"({"a":{"x":1,"y":[1,2]}})", R"({"a":{"y":[1,2],"x":1}})", "absent", "absent"},
      {R"({"a":{"x":1}})", R"({"a":{"x":1.0}})", R"({"a":{"x":1}})", R"({"a":{"x":1.0}})"},
      {R"({"a":[1,2]})", R"({"a":[2,1]})", R"({"a":[1,2]})", R"({"a":[2,1]})"},
      {R"({"a":null})", R"({})", R"({"a":null})", "absent"},
      {R"({})", R"({"a":null})", "absent", R"({"a":null})"},
      {R"({"gone":1})", R"({"new":2})", R"({"gone":1})", R"({"new":2})"},
      {R"({"a":"x"})", R"({"a":"X"})", R"({"a":"x"})", R"({"a":"X"})"},
      {R"({"a":true})", R"({"a":1})", R"({"a":true})", R"({"a":1})"},
      {nullptr, R"({"a":1})", "absent", R"({"a":1})"},
      {"null", R"({"a":1})", "absent", R"({"a":1})"},
      {nullptr, R"({})", "absent", "absent"},
      {nullptr, R"([1,2])", "absent", "absent"},
      {R"({"a":1})", nullptr, R"({"a":1})", "absent"},
      {R"({"a":1})", "null", R"({"a":1})", "absent"},
      {R"("text")", nullptr, "absent", "absent"},
      {R"({"a":1})", R"([1])", "absent", "absent"},
      {nullptr, nullptr, "absent", "absent"},
  };
  for (const auto& c : cases) {
    const auto changes = diff_records(side(c.old_side), side(c.new_side));
    const std::string label =
        std::string(c.old_side ? c.old_side : "absent") + " -> " + (c.new_side ? c.new_side : "absent");
    EXPECT_EQ(text_of(changes.old_data), c.old_data) << label;
    EXPECT_EQ(text_of(changes.new_data), c.new_data) << label;
  }
}

TEST(PopulateQuery, ListsTheBodysKeysSortedOrNothing) {
  FetchDataAsyncInput input;
  input.entity = "kits";
  EXPECT_FALSE(populate_query(input));
  input.body = parse(R"({"status":1,"location":3,"Zeta":0})");
  // Sorting is by byte value, so the capital Z comes before the small letters.
  EXPECT_EQ(populate_query(input), "populate=Zeta,location,status");
  input.body = parse("{}");
  // An empty body gives no query at all, not an empty "populate=".
  EXPECT_FALSE(populate_query(input));
  input.body = parse("[1,2]");
  EXPECT_FALSE(populate_query(input));
}

TEST(FilterToBodyKeys, KeepsTheRecordFieldsTheBodyNames) {
  const Json record = parse(R"({"id":4,"location":{"id":3},"status":{"id":1},"name":"K"})");
  // The value is the record's, not the body's: location is the object with id 3, not the bare 3. A
  // body key the record lacks is left out.
  EXPECT_EQ(filter_to_body_keys(record, parse(R"({"location":3,"missing":1})")), parse(R"({"location":{"id":3}})"));
  EXPECT_EQ(filter_to_body_keys(record, parse("{}")), parse("{}"));
  // A body that is not an object names no keys and leaves the record whole, whereas the empty
  // object above keeps nothing.
  EXPECT_EQ(filter_to_body_keys(record, parse("[\"location\"]")), record);
  EXPECT_EQ(filter_to_body_keys(parse("null"), parse(R"({"location":3})")), parse("null"));
}

TEST(RecordDataOf, DropsUpdatedAtOnly) {
  EXPECT_EQ(record_data_of(parse(R"({"data":{"id":1,"updatedAt":"x","createdAt":"y"}})")),
            parse(R"({"id":1,"createdAt":"y"})"));
  EXPECT_EQ(record_data_of(parse(R"({"meta":{}})")), parse("null"));
  EXPECT_EQ(record_data_of(parse(R"([1])")), parse("null"));
  // Only a record's own updatedAt is dropped; when data is a list, its elements are left as they
  // are.
  EXPECT_EQ(record_data_of(parse(R"({"data":[{"updatedAt":1}]})")), parse(R"([{"updatedAt":1}])"));
}

TEST(KitLogEntry, IsWrittenWithSortedKeysAndNullsForAbsentParts) {
  const RecordChanges changes{parse(R"({"location":{"name":"B","id":2}})"), parse(R"({"location":{"id":3}})")};
  EXPECT_EQ(sorted_json_text(kit_log_entry("12", "3", "7", changes, parse("[1,2]"))),
            R"({"data":{"kit":"12","kitLogType":"3","newData":{"location":{"id":3}},"notifyLocations":[1,2],)"
            R"("oldData":{"location":{"id":2,"name":"B"}},"user":"7"}})");
  // A missing kit id becomes a JSON null, but the user text "null" stays a string. Quotes inside
  // the type id are kept and escaped.
  EXPECT_EQ(
      sorted_json_text(kit_log_entry(std::nullopt, "\"abc\"", "null", {}, std::nullopt)),
      R"({"data":{"kit":null,"kitLogType":"\"abc\"","newData":null,"notifyLocations":null,"oldData":null,"user":"null"}})");
}

TEST(SortedJsonText, SortsKeysByBytesAtEveryLevelAndKeepsNumbers) {
  // In byte order B comes before a and b, and é comes last because its UTF-8 bytes are above
  // ASCII. The number 1e2 is a float and is written as 100.0.
  const Json value = parse(R"({"b":{"z":[{"y":1,"x":2.0}],"a":null},"a":"ã","B":-1,"é":1e2})");
  EXPECT_EQ(sorted_json_text(value),
            "{\"B\":-1,\"a\":\"ã\",\"b\":{\"a\":null,\"z\":[{\"x\":2.0,\"y\":1}]},\"é\":100.0}");
}

TEST(JsonEqual, TellsIntegersFromFloats) {
  EXPECT_TRUE(json_equal(parse("1"), parse("1")));
  EXPECT_FALSE(json_equal(parse("1"), parse("1.0")));
  EXPECT_TRUE(json_equal(parse("1.0"), parse("1e0")));
  EXPECT_TRUE(json_equal(Json(std::int64_t{4}), Json(std::uint64_t{4})));
  // Converted to unsigned, -1 becomes exactly 18446744073709551615, so a comparison by plain
  // conversion would wrongly call these equal.
  EXPECT_FALSE(json_equal(Json(std::int64_t{-1}), Json(std::uint64_t{18446744073709551615u})));
  EXPECT_FALSE(json_equal(parse(R"({"a":1})"), parse(R"({"a":1,"b":2})")));
  // Both objects have two fields, so comparing sizes is not enough; the keys must match too.
  EXPECT_FALSE(json_equal(parse(R"({"a":1,"c":2})"), parse(R"({"a":1,"b":2})")));
  EXPECT_FALSE(json_equal(parse("null"), parse("false")));
}

}  // namespace
}  // namespace kiosk
