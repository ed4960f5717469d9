#include "app/assets/asset_server.hpp"

#include <cstdio>

#include "app/assets/asset_path.hpp"
#include "app/assets/asset_table.hpp"
#include "app/assets/brotli_codec.hpp"
#include "app/assets/content_type.hpp"

namespace kiosk {

ServedAsset serve_asset(std::string_view request_path) {
  const auto& table = assets::compiled_assets();
  const std::string key = assets::resolve_asset_key(
      request_path, [&](std::string_view candidate) { return table.find(candidate) != nullptr; });

  ServedAsset served;
  served.path = key;
  const assets::AssetEntry* entry = table.find(key);
  if (entry == nullptr) {
    // Only possible with a table that lacks index.html; the context build refuses such a table.
    served.content_type = "text/plain";
    return served;
  }
  auto body = assets::brotli_decompress(table.stream(*entry), entry->plain_size);
  if (!body) {
    std::fprintf(stderr, "asset %s: %s\n", key.c_str(), body.error().c_str());
    served.content_type = "text/plain";
    return served;
  }
  served.body = std::move(*body);
  served.content_type = assets::content_type_for(key, std::string_view(served.body).substr(0, 64));
  return served;
}

}  // namespace kiosk
