#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace kiosk {

// "data:<mime>[;...],<content>" split into (MIME type, Base64 content). The
// parameters between the type and the comma are not checked.
Result<std::pair<std::string, std::string>> parse_data_url(std::string_view text);

// Standard alphabet, "=" padding required and canonical, no white space.
// The error is the decoder's own message.
Result<std::string> decode_base64(std::string_view text);

}  // namespace kiosk
