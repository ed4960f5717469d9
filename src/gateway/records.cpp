/*
 * Converts JSON into typed records and back, reporting the first problem as text. A record has a
 * constexpr table of fields; one generic reader walks an object's entries, matches them against
 * the table and runs the matching row's function, and nested records are read by rows that call
 * another reader. Backend text takes an extra step first: a parser callback watches the keys go
 * by, since repeats can no longer be seen once the value is built. The writers list their keys by
 * hand, so a new field in a written record needs both a table row and a writer line.
 */
#include "gateway/records.hpp"

#include <array>
#include <cstring>
#include <limits>

#include "common/json_float.hpp"
#include "common/json_nesting.hpp"

namespace kiosk {

namespace {

using Step = std::expected<void, std::string>;

// The reader's name for a value it did not expect, as its messages quote it.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // Replaces invalid UTF-8 instead of throwing, so bad text in a value cannot break the error
      // message about it.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "value";
}

// For a value of the wrong JSON type: true read as a u64 gives "invalid type: boolean `true`,
// expected u64".
std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// For a value of the right type but outside the range: -5 read as a u64 gives "invalid value:
// integer `-5`, expected u64".
std::string invalid_value(const Json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

Result<std::uint64_t> read_u64(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // is_number_integer is true for unsigned values as well, so the unsigned case has to be taken
  // first. The parser stores non-negative integers as unsigned, but a Json built in code from an
  // int holds 5 as signed, so a positive value can still arrive here.
  if (value.is_number_integer()) {
    const auto signed_value = value.get<std::int64_t>();
    if (signed_value < 0) return fail(invalid_value(value, "u64"));
    return static_cast<std::uint64_t>(signed_value);
  }
  // A float here was written with a fraction or an exponent, or did not fit
  // 64 bits: refused by type even when its value is whole.
  return fail(invalid_type(value, "u64"));
}

Result<std::int64_t> read_i64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    // Compared as unsigned: 9223372036854775808 is one past the int64 maximum, and casting it
    // would give a negative number.
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail(invalid_value(value, "i64"));
    }
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return fail(invalid_type(value, "i64"));
}

Result<std::vector<float>> read_float_list(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<float> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    // Unsigned is tested before integer because the second test is true for both, and reading a
    // large unsigned value as int64 would change its sign.
    if (element.is_number_unsigned()) {
      list.push_back(static_cast<float>(element.get<std::uint64_t>()));
    } else if (element.is_number_integer()) {
      list.push_back(static_cast<float>(element.get<std::int64_t>()));
    } else if (element.is_number_float()) {
      list.push_back(static_cast<float>(element.get<double>()));
    } else {
      // One element that is not a number fails the whole list; an empty array gives an empty list.
      return fail(invalid_type(element, "f32"));
    }
  }
  return list;
}

// One field of a record: its key, whether it must occur, and how its value is
// stored. Optional fields never see null: null counts as absent.
template <class Record>
struct Field {
  std::string_view key;
  bool required;
  Step (*read)(const Json& value, Record& record);
};

// Looks up each entry of the object in the fields table and skips unknown keys. The first bad
// value in the object's own iteration order ends the read, so it is reported ahead of missing
// fields; of several missing fields, the first in table order is named.
template <class Record, std::size_t N>
Result<Record> read_record(const Json& value, std::string_view description,
                           const std::array<Field<Record>, N>& fields) {
  if (!value.is_object()) return fail(invalid_type(value, description));
  Record record;
  std::array<bool, N> seen{};
  for (auto item = value.begin(); item != value.end(); ++item) {
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].key != item.key()) continue;
      // Set before the null test, so a required field holding null counts as present and goes to
      // its reader: {"jwt":null} fails with "invalid type: null, expected a string", not as a
      // missing field.
      seen[i] = true;
      if (!fields[i].required && item.value().is_null()) break;
      if (auto step = fields[i].read(item.value(), record); !step) return fail(step.error());
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) {
      return fail("missing field `" + std::string(fields[i].key) + "`");
    }
  }
  return record;
}

// Moves the value just read into the record, or passes the error on and leaves the target
// untouched.
template <class T>
Step store(Result<T> read, T& target) {
  if (!read) return std::unexpected(std::move(read.error()));
  target = std::move(*read);
  return {};
}

// Chosen for optional fields: T must come out the same from both arguments, so the plain overload
// cannot pair a Result<std::string> with an optional string.
template <class T>
Step store(Result<T> read, std::optional<T>& target) {
  if (!read) return std::unexpected(std::move(read.error()));
  target = std::move(*read);
  return {};
}

// The lambdas capture nothing, so they convert to the plain function pointers Field holds and the
// table can be constexpr.
constexpr std::array<Field<LogInput>, 3> kLogInputFields{{
    {"code", true, [](const Json& v, LogInput& r) { return store(read_text_value(v), r.code); }},
    {"data", false,
     [](const Json& v, LogInput& r) -> Step {
       r.data = v;
       return {};
     }},
    {"notify", false,
     [](const Json& v, LogInput& r) -> Step {
       r.notify = v;
       return {};
     }},
}};

constexpr std::array<Field<FetchDataAsyncInput>, 5> kFetchInputFields{{
    {"entity", true, [](const Json& v, FetchDataAsyncInput& r) { return store(read_text_value(v), r.entity); }},
    {"id", false, [](const Json& v, FetchDataAsyncInput& r) { return store(read_text_value(v), r.id); }},
    {"params", false, [](const Json& v, FetchDataAsyncInput& r) { return store(read_text_value(v), r.params); }},
    {"body", false,
     [](const Json& v, FetchDataAsyncInput& r) -> Step {
       // Stored without a type check: any JSON except null is taken, and null leaves the optional
       // empty.
       r.body = v;
       return {};
     }},
    {"log", false, [](const Json& v, FetchDataAsyncInput& r) { return store(read_log_input(v), r.log); }},
}};

// location is signed here but unsigned in FaceAuthInput, so -1 is accepted by this table and
// refused by that one.
constexpr std::array<Field<AuthInput>, 3> kAuthInputFields{{
    {"identifier", true, [](const Json& v, AuthInput& r) { return store(read_text_value(v), r.identifier); }},
    {"password", true, [](const Json& v, AuthInput& r) { return store(read_text_value(v), r.password); }},
    {"location", true, [](const Json& v, AuthInput& r) { return store(read_i64(v), r.location); }},
}};

constexpr std::array<Field<FaceAuthInput>, 2> kFaceAuthInputFields{{
    {"descriptor", true, [](const Json& v, FaceAuthInput& r) { return store(read_float_list(v), r.descriptor); }},
    {"location", true, [](const Json& v, FaceAuthInput& r) { return store(read_u64(v), r.location); }},
}};

constexpr std::array<Field<AuthUser>, 5> kAuthUserFields{{
    {"id", true, [](const Json& v, AuthUser& r) { return store(read_u64(v), r.id); }},
    {"name", true, [](const Json& v, AuthUser& r) { return store(read_text_value(v), r.name); }},
    {"email", true, [](const Json& v, AuthUser& r) { return store(read_text_value(v), r.email); }},
    {"user_media", false,
     [](const Json& v, AuthUser& r) -> Step {
       r.user_media = v;
       return {};
     }},
    {"location", false,
     [](const Json& v, AuthUser& r) -> Step {
       r.location = v;
       return {};
     }},
}};

constexpr std::array<Field<AuthOutput>, 2> kAuthOutputFields{{
    {"jwt", true, [](const Json& v, AuthOutput& r) { return store(read_text_value(v), r.jwt); }},
    {"user", true, [](const Json& v, AuthOutput& r) { return store(read_auth_user(v), r.user); }},
}};

// The field keys of a record read from text, and which of them hold a nested
// record, so that a repeated key can be caught before the parser collapses it.
struct TextShape {
  std::vector<std::string_view> keys;
  std::string_view nested_key;
  // Not owned: the shape pointed to must outlive this one, as the statics in read_auth_output_text
  // do.
  const TextShape* nested = nullptr;

  bool has(std::string_view key) const {
    for (auto k : keys) {
      if (k == key) return true;
    }
    return false;
  }
};

// The views refer to the string literals in the table, so they stay valid however long the vector
// lives.
template <class Record, std::size_t N>
std::vector<std::string_view> keys_of(const std::array<Field<Record>, N>& fields) {
  std::vector<std::string_view> keys;
  keys.reserve(fields.size());
  for (const auto& field : fields) keys.push_back(field.key);
  return keys;
}

std::string without_exception_tag(const char* what) {
  // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
  std::string text(what);
  if (text.starts_with('[')) {
    if (auto close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
  }
  return text;
}

// Parses text, refusing a key that occurs twice for one field of `shape` (or of
// its nested record). Repeats inside free JSON values and of unknown keys are
// left to the parser, which keeps the last value.
Result<Json> parse_record_text(std::string_view text, const TextShape& shape) {
  // Works on the raw text, so input refused here never reaches the parser.
  if (json_nests_too_deep(text)) return fail(json_too_deep_text());
  // One frame per object or array still open. shape is null for arrays and for objects whose keys
  // are not checked; last_key is the member being read, and seen holds the checked keys met so
  // far.
  struct Frame {
    const TextShape* shape;
    bool is_object;
    std::string last_key;
    std::vector<std::string> seen;
  };
  std::vector<Frame> stack;
  std::optional<std::string> duplicate;

  // Called by the parser in text order. It returns true throughout, so it only observes and drops
  // nothing from the parsed value.
  Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: {
        // The outermost object is checked against the given shape, and an object directly under
        // its nested_key against the nested one, so {"user":{"id":1,"id":2}} is caught. An object
        // inside an array under that key has the array as its parent and goes unchecked.
        const TextShape* inner = nullptr;
        if (stack.empty()) {
          inner = &shape;
        } else if (const Frame& parent = stack.back(); parent.is_object && parent.shape && parent.shape->nested &&
                                                       parent.last_key == parent.shape->nested_key) {
          inner = parent.shape->nested;
        }
        stack.push_back({inner, true, {}, {}});
        break;
      }
      case Json::parse_event_t::array_start:
        // Arrays need a frame too, so that each end event pops the frame of its own start.
        stack.push_back({nullptr, false, {}, {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case Json::parse_event_t::key: {
        // Keys occur only inside an object, whose start event has pushed a frame, so the stack is
        // not empty here.
        Frame& frame = stack.back();
        frame.last_key = parsed.get<std::string>();
        if (frame.shape && frame.shape->has(frame.last_key)) {
          for (const auto& seen : frame.seen) {
            if (seen == frame.last_key && !duplicate) {
              duplicate = "duplicate field `" + frame.last_key + "`";
            }
          }
          frame.seen.push_back(frame.last_key);
        }
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  };

  try {
    Json value = Json::parse(text.begin(), text.end(), watch);
    // Looked at after the parse, so a syntax error anywhere in the text is reported ahead of a
    // repeated key.
    if (duplicate) return fail(*duplicate);
    return value;
  } catch (const Json::exception& e) {
    return fail(without_exception_tag(e.what()));
  }
}

Json optional_json(const std::optional<Json>& value) {
  return value ? *value : Json(nullptr);
}

}  // namespace

Result<std::string> read_text_value(const Json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Result<LogInput> read_log_input(const Json& value) {
  // The description ends up in the message for a value that is not an object: "invalid type:
  // sequence, expected struct LogInput".
  return read_record(value, "struct LogInput", kLogInputFields);
}

Result<FetchDataAsyncInput> read_fetch_input(const Json& value) {
  return read_record(value, "struct FetchDataAsyncInput", kFetchInputFields);
}

Result<AuthInput> read_auth_input(const Json& value) {
  return read_record(value, "struct AuthInput", kAuthInputFields);
}

Result<FaceAuthInput> read_face_auth_input(const Json& value) {
  return read_record(value, "struct FaceAuthInput", kFaceAuthInputFields);
}

Result<AuthUser> read_auth_user(const Json& value) {
  return read_record(value, "struct AuthUser", kAuthUserFields);
}

Result<AuthOutput> read_auth_output(const Json& value) {
  return read_record(value, "struct AuthOutput", kAuthOutputFields);
}

// The shapes are built once, on first use, user_shape first because output_shape keeps its
// address. Both take their keys from the field tables, so a field added there is also checked for
// repeats.
Result<AuthOutput> read_auth_output_text(std::string_view text) {
  static const TextShape user_shape{keys_of(kAuthUserFields), {}, nullptr};
  static const TextShape output_shape{keys_of(kAuthOutputFields), "user", &user_shape};
  auto value = parse_record_text(text, output_shape);
  if (!value) return fail(value.error());
  return read_auth_output(*value);
}

Json to_json(const AuthInput& record) {
  Json out = Json::object();
  out["identifier"] = record.identifier;
  out["password"] = record.password;
  out["location"] = record.location;
  return out;
}

Json to_json(const FaceAuthInput& record) {
  Json descriptor = Json::array();
  // Pushing the float directly would widen it to double, and 0.1f would then be written as
  // 0.10000000149011612.
  for (float element : record.descriptor) descriptor.push_back(json_float(element));
  Json out = Json::object();
  out["descriptor"] = std::move(descriptor);
  out["location"] = record.location;
  return out;
}

Json to_json(const AuthUser& record) {
  Json out = Json::object();
  out["id"] = record.id;
  out["name"] = record.name;
  out["email"] = record.email;
  // Written even when empty, so a reader of the output finds the key with null instead of no key.
  out["user_media"] = optional_json(record.user_media);
  out["location"] = optional_json(record.location);
  return out;
}

Json to_json(const AuthOutput& record) {
  Json out = Json::object();
  out["jwt"] = record.jwt;
  out["user"] = to_json(record.user);
  return out;
}

}  // namespace kiosk
