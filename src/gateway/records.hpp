#pragma once
// Typed records carried across the page and backend boundaries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace kiosk {

struct LogInput {
  std::string code;
  std::optional<Json> data;
  std::optional<Json> notify;
};

struct FetchDataAsyncInput {
  std::string entity;
  std::optional<std::string> id;
  std::optional<std::string> params;
  std::optional<Json> body;
  std::optional<LogInput> log;
};

struct AuthInput {
  std::string identifier;
  std::string password;
  std::int64_t location = 0;
};

struct FaceAuthInput {
  std::vector<float> descriptor;
  std::uint64_t location = 0;
};

struct AuthUser {
  std::uint64_t id = 0;
  std::string name;
  std::string email;
  std::optional<Json> user_media;
  std::optional<Json> location;
};

struct AuthOutput {
  std::string jwt;
  AuthUser user;
};

// Reading from an already parsed value (page arguments).
Result<FetchDataAsyncInput> read_fetch_input(const Json& value);
Result<LogInput> read_log_input(const Json& value);
Result<AuthInput> read_auth_input(const Json& value);
Result<FaceAuthInput> read_face_auth_input(const Json& value);
Result<AuthUser> read_auth_user(const Json& value);
Result<AuthOutput> read_auth_output(const Json& value);
// Reading from text (backend replies): a key repeated for one field is refused.
Result<AuthOutput> read_auth_output_text(std::string_view text);

// A plain text argument (`token`, `filePath`): only a JSON string is taken.
Result<std::string> read_text_value(const Json& value);

// Writing: field order, absent optionals as null, shortest 32-bit floats.
Json to_json(const AuthInput& record);
Json to_json(const FaceAuthInput& record);
Json to_json(const AuthUser& record);
Json to_json(const AuthOutput& record);

}  // namespace kiosk
