#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "gateway/http_client.hpp"
#include "gateway/records.hpp"

namespace kiosk {

// Everything the page reads for its menu and flags comes with the user.
inline constexpr std::string_view kCurrentUserPopulate =
    "user_media,user_media.photo,locations,locations.department,locations.module_role,"
    "locations.module_role.modules,locations.module_role.modules.submodules";

// Password login: the backend's local login, then the user's own record read
// with the returned token; admitted only at one of the user's locations.
void authenticate(const Backend& backend, const AuthInput& input, Then<Json> done);

// Face login: the backend matches the descriptor; its answer is passed on
// after reading as AuthOutput.
void face_authenticate(const Backend& backend, const FaceAuthInput& input, Then<Json> done);

// The current user with kCurrentUserPopulate, read with `token`.
void fetch_current_user(const Backend& backend, const std::string& token, Then<Json> done);

// A copy of the first of the user's `locations` whose id, read as a signed
// 64-bit integer, is `location_id`.
std::optional<Json> find_user_location(const Json& user, std::int64_t location_id);

// The session from the login's token and the current user's record.
AuthOutput assemble_auth_output(std::string jwt, const Json& user, Json location);

}  // namespace kiosk
