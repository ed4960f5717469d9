#pragma once
#include <string>
#include <string_view>

#include "gateway/records.hpp"

namespace kiosk {

// base + "/api/" + entity + ("/" + id) + "?" + params, as plain text: the
// page's query string is passed through unescaped.
std::string build_entity_url(std::string_view base_url, const FetchDataAsyncInput& input);

// Percent-encodes only the bytes a URL cannot hold (controls, space,
// non-ASCII and the few printable characters no URL may carry raw), so the
// request line is valid while everything the page built stays as it is.
std::string sendable_url(std::string_view url);

// application/x-www-form-urlencoded form of one key or value.
std::string form_encode(std::string_view text);

// "key=value", both form-encoded.
std::string form_pair(std::string_view key, std::string_view value);

}  // namespace kiosk
