/*
 * Pins down how the gateway's record readers accept, refuse and write JSON, down to the exact
 * wording of most errors. Table rows run through a parameterised test that reduces a result to one
 * string, so a row with an empty error demands success and any other row demands that very
 * message. The separate tests then look at the values a successful read leaves behind and at the
 * text that to_json produces from them. Login replies are mostly read from raw text, since
 * repeated keys can no longer be told apart once a Json object has been built.
 */
#include "gateway/records.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace kiosk {
namespace {

// The error text a reader gave, or "" when it read.
template <class T>
std::string error_of(const Result<T>& result) {
  // Success and an empty message give the same string, so the tables depend on every refusal
  // carrying some text.
  return result ? std::string() : result.error();
}

// The pointers refer to string literals, which outlive the test run, so rows can be copied freely.
// The name becomes part of the test's name, where GoogleTest wants letters, digits and
// underscores, unique within one table.
struct ReadCase {
  const char* name;
  const char* json;
  const char* error;  // "" when the value must read
};

// The fixture holds no state. Each reader has its own class because a table is bound to a fixture,
// and the rows of one reader must not run against another.
class FetchInputReading : public ::testing::TestWithParam<ReadCase> {};

// The text is parsed before the reader sees it, so each row must be valid JSON: a typo in a row
// would fail in the parser and not test the reader.
TEST_P(FetchInputReading, AcceptsOrRefusesWithTheReadersMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(error_of(read_fetch_input(Json::parse(c.json))), c.error);
}

// Keys match by exact case, so "Entity" counts as unknown and the error is about the missing
// `entity`. Unknown keys are ignored whatever they hold, as with "ID":3, although a number under
// "id" is refused. Errors inside `log` come out without a path: a log lacking its code gives just
// "missing field `code`".
INSTANTIATE_TEST_SUITE_P(
    Cases, FetchInputReading,
    ::testing::Values(
        ReadCase{"entity_only", R"({"entity":"kits"})", ""},
        ReadCase{"id_as_number", R"({"entity":"kits","id":5})", "invalid type: integer `5`, expected a string"},
        ReadCase{"no_entity", R"({"id":"5","params":"a=b"})", "missing field `entity`"},
        ReadCase{"key_in_other_case", R"({"Entity":"kits"})", "missing field `entity`"},
        ReadCase{"entity_null", R"({"entity":null})", "invalid type: null, expected a string"},
        ReadCase{"params_as_object", R"({"entity":"kits","params":{}})", "invalid type: map, expected a string"},
        ReadCase{"log_without_code", R"({"entity":"kits","log":{"data":{"a":1}}})", "missing field `code`"},
        ReadCase{"log_code_as_bool", R"({"entity":"kits","log":{"code":true}})",
                 "invalid type: boolean `true`, expected a string"},
        ReadCase{"log_as_text", R"({"entity":"kits","log":"x"})",
                 "invalid type: string \"x\", expected struct LogInput"},
        ReadCase{"extra_keys", R"({"entity":"kits","id":"1","zzz":[1,{"q":null}],"ID":3})", ""},
        ReadCase{"not_an_object", R"("kits")", "invalid type: string \"kits\", expected struct FetchDataAsyncInput"},
        ReadCase{"array_form_not_taken", R"(["kits",null,null,null,null])",
                 "invalid type: sequence, expected struct FetchDataAsyncInput"},
        ReadCase{"number_value", "12", "invalid type: integer `12`, expected struct FetchDataAsyncInput"}),
    [](const auto& info) { return std::string(info.param.name); });

// The optionals are tested for presence only, so a reader that filled one in with an empty string
// or a null Json value would fail here.
TEST(FetchInput, EntityAloneIsAListReadWithEverythingElseAbsent) {
  auto input = read_fetch_input(Json::parse(R"({"entity":"kits"})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(input->entity, "kits");
  EXPECT_FALSE(input->id);
  EXPECT_FALSE(input->params);
  EXPECT_FALSE(input->body);
  EXPECT_FALSE(input->log);
}

// Null means absent for an optional field only; for the required `entity` it is an error, as the
// table row entity_null shows.
TEST(FetchInput, NullOptionalsReadAsAbsent) {
  auto input = read_fetch_input(Json::parse(R"({"entity":"kits","id":null,"params":null,"body":null,"log":null})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_FALSE(input->id);
  EXPECT_FALSE(input->params);
  EXPECT_FALSE(input->body);
  EXPECT_FALSE(input->log);

  // The log reader is called directly here because the null `log` above never lets its own
  // optional fields be read.
  auto log = read_log_input(Json::parse(R"({"code":"status","data":null,"notify":null})"));
  ASSERT_TRUE(log) << log.error();
  EXPECT_FALSE(log->data);
  EXPECT_FALSE(log->notify);
}

// The keys stand in an unusual order at both levels, so a reader that depended on position would
// fail. The false inside `data` also shows that a falsy value is still kept as a value.
TEST(FetchInput, KeepsEveryFieldsValue) {
  auto input = read_fetch_input(Json::parse(
      R"({"log":{"notify":[1,2],"code":"location","data":{"x":false}},"body":{"location":3},
          "params":"populate=location","id":"42","entity":"kits"})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(input->entity, "kits");
  EXPECT_EQ(input->id, "42");
  EXPECT_EQ(input->params, "populate=location");
  EXPECT_EQ(input->body, Json::parse(R"({"location":3})"));
  // This has to be an assertion that stops the test, because the next lines dereference the
  // optional.
  ASSERT_TRUE(input->log);
  EXPECT_EQ(input->log->code, "location");
  EXPECT_EQ(input->log->data, Json::parse(R"({"x":false})"));
  EXPECT_EQ(input->log->notify, Json::parse("[1,2]"));
}

class AuthInputReading : public ::testing::TestWithParam<ReadCase> {};

// A number counts as an integer by how it is written, not by its value: 3 reads, while 3.0 is
// refused as floating point.
TEST_P(AuthInputReading, TakesOnlySigned64BitIntegersForLocation) {
  const auto& c = GetParam();
  EXPECT_EQ(error_of(read_auth_input(Json::parse(c.json))), c.error);
}

// The message shows the parsed number and not the source text, so 1e2 is reported as `100.0`. One
// above the signed maximum, 9223372036854775808, is still an integer but does not fit, which makes
// it an "invalid value" where a fraction or a string is an "invalid type".
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthInputReading,
    ::testing::Values(
        ReadCase{"location_as_text", R"({"identifier":"a","password":"p","location":"3"})",
                 "invalid type: string \"3\", expected i64"},
        ReadCase{"location_with_fraction", R"({"identifier":"a","password":"p","location":3.0})",
                 "invalid type: floating point `3.0`, expected i64"},
        ReadCase{"location_with_exponent", R"({"identifier":"a","password":"p","location":1e2})",
                 "invalid type: floating point `100.0`, expected i64"},
        ReadCase{"location_negative", R"({"identifier":"a","password":"p","location":-1})", ""},
        ReadCase{"location_i64_max", R"({"identifier":"a","password":"p","location":9223372036854775807})", ""},
        ReadCase{"location_i64_min", R"({"identifier":"a","password":"p","location":-9223372036854775808})", ""},
        ReadCase{"location_above_i64", R"({"identifier":"a","password":"p","location":9223372036854775808})",
                 "invalid value: integer `9223372036854775808`, expected i64"},
        ReadCase{"no_password", R"({"identifier":"a","location":1})", "missing field `password`"},
        ReadCase{"password_null", R"({"identifier":"a","password":null,"location":1})",
                 "invalid type: null, expected a string"},
        ReadCase{"not_an_object", "[]", "invalid type: sequence, expected struct AuthInput"}),
    [](const auto& info) { return std::string(info.param.name); });

// Acceptance alone would not reveal a detour through double, which cannot hold 9223372036854775807
// and would round it up to 9223372036854775808. Comparing both limits exactly does.
TEST(AuthInput, ReadsIntegerExtremesExactly) {
  auto low = read_auth_input(Json::parse(R"({"identifier":"a","password":"p","location":-9223372036854775808})"));
  ASSERT_TRUE(low) << low.error();
  EXPECT_EQ(low->location, std::numeric_limits<std::int64_t>::min());
  auto high = read_auth_input(Json::parse(R"({"identifier":"a","password":"p","location":9223372036854775807})"));
  ASSERT_TRUE(high) << high.error();
  EXPECT_EQ(high->location, std::numeric_limits<std::int64_t>::max());
}

// Comparing the dumped text makes key order part of the check: `location` comes first in the input
// and last in the output. The quote in the password must also be escaped again on writing.
TEST(AuthInput, IsWrittenInFieldOrderWithoutExtraKeys) {
  auto input =
      read_auth_input(Json::parse(R"({"location":-1,"extra":"dropped","password":"p\"w","identifier":"ana"})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(to_json(*input).dump(), R"({"identifier":"ana","password":"p\"w","location":-1})");
}

class FaceInputReading : public ::testing::TestWithParam<ReadCase> {};

// The location here is unsigned, unlike the signed one of the password login, so -1 is refused and
// values up to 18446744073709551615 are accepted.
TEST_P(FaceInputReading, TakesUnsignedLocationsAndNumericDescriptors) {
  const auto& c = GetParam();
  EXPECT_EQ(error_of(read_face_auth_input(Json::parse(c.json))), c.error);
}

// A negative location is an integer out of range, hence "invalid value", while 7.0 has the wrong
// type. An empty descriptor is accepted, so the reader sets no minimum length. A bad element is
// reported by its own content, without its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaceInputReading,
    ::testing::Values(ReadCase{"location_negative", R"({"descriptor":[],"location":-1})",
                               "invalid value: integer `-1`, expected u64"},
                      ReadCase{"location_with_fraction", R"({"descriptor":[],"location":7.0})",
                               "invalid type: floating point `7.0`, expected u64"},
                      ReadCase{"location_u64_max", R"({"descriptor":[],"location":18446744073709551615})", ""},
                      ReadCase{"empty_descriptor", R"({"descriptor":[],"location":0})", ""},
                      ReadCase{"descriptor_with_text", R"({"descriptor":[0.5,"x"],"location":1})",
                               "invalid type: string \"x\", expected f32"},
                      ReadCase{"descriptor_not_a_list", R"({"descriptor":5,"location":1})",
                               "invalid type: integer `5`, expected a sequence"},
                      ReadCase{"no_descriptor", R"({"location":1})", "missing field `descriptor`"}),
    [](const auto& info) { return std::string(info.param.name); });

// 18446744073709551616 is one more than 64 bits can hold, so the JSON parser delivers it as
// floating point. Only the expected type is checked, which leaves open how that large number is
// printed in the message.
TEST(FaceInput, RefusesLocationsBeyond64Bits) {
  auto input = read_face_auth_input(Json::parse(R"({"descriptor":[],"location":18446744073709551616})"));
  ASSERT_FALSE(input);
  EXPECT_NE(input.error().find("expected u64"), std::string::npos) << input.error();
}

TEST(FaceInput, WritesDescriptorElementsAsShortestFloats) {
  auto input =
      read_face_auth_input(Json::parse(R"({"descriptor":[0.1,2,-0.33333334,1e-3],"location":18446744073709551615})"));
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(input->location, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(to_json(*input).dump(), R"({"descriptor":[0.1,2.0,-0.33333334,0.001],"location":18446744073709551615})");
}

// Above 16777216, which is 2 to the power of 24, neighbouring floats are 2 apart. 16777217 lies
// halfway between 16777216 and 16777218, and the tie goes to the even mantissa, giving 16777216.
TEST(FaceInput, StoresEachElementAsTheNearest32BitFloat) {
  auto input = read_face_auth_input(Json::parse(R"({"descriptor":[0.1,16777217],"location":1})"));
  ASSERT_TRUE(input) << input.error();
  ASSERT_EQ(input->descriptor.size(), 2u);
  EXPECT_EQ(input->descriptor[0], 0.1f);
  EXPECT_EQ(input->descriptor[1], 16777216.0f);
}

// The record is built directly because JSON has no way to write infinity. The element becomes null
// and keeps its place, so the following 1.5 does not shift.
TEST(FaceInput, WritesNonFiniteElementsAsNull) {
  FaceAuthInput input{{std::numeric_limits<float>::infinity(), 1.5f}, 2};
  EXPECT_EQ(to_json(input).dump(), R"({"descriptor":[null,1.5],"location":2})");
}

// Backend login replies, read from their text.
class AuthOutputText : public ::testing::TestWithParam<ReadCase> {};

// The row is passed on as text, unlike in the suites above, so that the reader itself sees every
// key, including repeats.
TEST_P(AuthOutputText, AcceptsOrRefuses) {
  const auto& c = GetParam();
  EXPECT_EQ(error_of(read_auth_output_text(c.json)), c.error);
}

// A repeated known field is refused whatever its second value is, even null, as with `user_media`.
// The check applies to the reply's own fields and to those of its `user` object. The same names
// deeper down, such as `name` within `location` or `jwt` within a list, are plain data and may
// repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthOutputText,
    ::testing::Values(
        ReadCase{"minimal", R"({"jwt":"t","user":{"id":7,"name":"n","email":"e"}})", ""},
        ReadCase{"user_without_name", R"({"jwt":"t","user":{"id":7,"email":"e"}})", "missing field `name`"},
        ReadCase{"user_name_null", R"({"jwt":"t","user":{"id":7,"name":null,"email":"e"}})",
                 "invalid type: null, expected a string"},
        ReadCase{"user_id_with_fraction", R"({"jwt":"t","user":{"id":7.0,"name":"n","email":"e"}})",
                 "invalid type: floating point `7.0`, expected u64"},
        ReadCase{"no_user", R"({"jwt":"t"})", "missing field `user`"},
        ReadCase{"user_as_list", R"({"jwt":"t","user":[]})", "invalid type: sequence, expected struct AuthUser"},
        ReadCase{"top_level_text", R"("t")", "invalid type: string \"t\", expected struct AuthOutput"},
        ReadCase{"jwt_twice", R"({"jwt":"a","user":{"id":7,"name":"n","email":"e"},"jwt":"b"})",
                 "duplicate field `jwt`"},
        ReadCase{"user_name_twice", R"({"jwt":"t","user":{"id":7,"name":"n","email":"e","name":"m"}})",
                 "duplicate field `name`"},
        ReadCase{"user_media_twice",
                 R"({"jwt":"t","user":{"user_media":1,"id":7,"name":"n","email":"e","user_media":null}})",
                 "duplicate field `user_media`"},
        // Repeats of unknown keys, or inside free JSON values, are not fields.
        ReadCase{"unknown_key_twice", R"({"jwt":"t","x":1,"x":2,"user":{"id":7,"name":"n","email":"e","y":0,"y":1}})",
                 ""},
        ReadCase{"repeat_inside_free_value",
                 R"({"jwt":"t","user":{"id":7,"name":"n","email":"e",
                     "location":{"user":{"name":1,"name":2},"id":1,"id":2}}})",
                 ""},
        ReadCase{"user_nested_in_list",
                 R"({"jwt":"t","list":[{"user":{"jwt":1,"jwt":2}}],"user":{"id":7,"name":"n","email":"e"}})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Text cut off after a comma and empty text both have to come back as a failed result, not as an
// exception that would escape the reader.
TEST(AuthOutput, RefusesTextThatIsNotJson) {
  auto output = read_auth_output_text(R"({"jwt":"t",)");
  ASSERT_FALSE(output);
  EXPECT_NE(output.error().find("parse error"), std::string::npos) << output.error();
  EXPECT_FALSE(read_auth_output_text(""));
}

// Absent optionals are written as explicit nulls, so the output has the same keys for every reply.
// The unknown `extra` is dropped, and the largest unsigned 64-bit id survives without rounding.
TEST(AuthOutput, IsWrittenInFieldOrderWithNullForAbsentOptionals) {
  auto output = read_auth_output_text(
      R"({"user":{"email":"e@x","extra":{"a":1},"name":"Ana","id":18446744073709551615},"jwt":"tok"})");
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(to_json(*output).dump(), R"({"jwt":"tok","user":{"id":18446744073709551615,"name":"Ana","email":"e@x",)"
                                     R"("user_media":null,"location":null}})");
}

// In the location, `id` stays before `department`, which sorting the keys would reverse. The null
// photo also stays, since nulls inside a free value are not treated as absent fields.
TEST(AuthOutput, PassesFreeJsonFieldsThroughUnchanged) {
  auto output = read_auth_output(Json::parse(
      R"({"jwt":"t","user":{"id":1,"name":"n","email":"e","user_media":{"descriptor":[0.25],"photo":null},
          "location":{"id":3,"department":{"id":2}}}})"));
  ASSERT_TRUE(output) << output.error();
  const Json written = to_json(*output);
  EXPECT_EQ(written["user"]["user_media"].dump(), R"({"descriptor":[0.25],"photo":null})");
  EXPECT_EQ(written["user"]["location"].dump(), R"({"id":3,"department":{"id":2}})");
}

// Numbers are not converted to text. With value_or, a failed read shows up as a mismatch against
// "abc" instead of an access to a missing value.
TEST(TextValue, TakesOnlyJsonStrings) {
  EXPECT_EQ(read_text_value(Json("abc")).value_or(""), "abc");
  EXPECT_EQ(error_of(read_text_value(Json(5))), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(error_of(read_text_value(Json(nullptr))), "invalid type: null, expected a string");
  EXPECT_EQ(error_of(read_text_value(Json::parse("[\"a\"]"))), "invalid type: sequence, expected a string");
}

}  // namespace
}  // namespace kiosk
