#pragma once
#include <string>
#include <string_view>

#include "gateway/records.hpp"

namespace kiosk {

// A plain collection name (letters, digits, '-', '_'): anything else could
// reach another path of the backend with the caller's credentials.
bool is_collection_name(std::string_view entity);

// Percent-encodes every byte outside the unreserved set, '.' included.
std::string path_segment(std::string_view text);

// base + "/api/" + entity + ("/" + id) + "?" + params: the id is one encoded
// path segment; the page's query string is passed through unescaped.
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
