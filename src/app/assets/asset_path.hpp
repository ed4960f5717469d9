#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kiosk::assets {

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The key a request path is served from: decoded, one trailing "/" dropped,
// "" is "/index.html"; a path that is no key is tried with ".html", and
// anything else falls back to "/index.html" so every page route loads.
std::string resolve_asset_key(std::string_view request_path, const std::function<bool(std::string_view)>& is_key);

}  // namespace kiosk::assets
