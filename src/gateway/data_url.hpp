#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace kiosk {

// "data:<mime>[;...],<content>" split into (MIME type, Base64 content). The
// parameters between the type and the comma are not checked.
Result<std::pair<std::string, std::string>> parse_data_url(std::string_view text);

struct DataUrlContent {
  std::string mime;
  std::string bytes;
};

// The MIME type and decoded bytes of TEXT when the whole of it is a data URL as the page
// writes one: "data:", a MIME type (type "/" subtype, token characters), ";base64," and a
// non-empty canonical padded Base64 body without white space. Any other text, even one that
// begins with "data:" ("data: 12/05 revisar"), is no data URL: nothing.
std::optional<DataUrlContent> read_page_data_url(std::string_view text);

// Standard alphabet, "=" padding required and canonical, no white space.
// The error is the decoder's own message.
Result<std::string> decode_base64(std::string_view text);

}  // namespace kiosk
