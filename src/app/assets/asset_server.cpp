/*
 * Answers requests from the compiled-in asset table, either decompressed or as the stored Brotli
 * stream. Both ways go through find_entry, which also reports the key really served, and both
 * derive the content type from that key and the first plain bytes. A failure yields text/plain
 * with an empty body or stream, not an exception or error value.
 */
#include "app/assets/asset_server.hpp"

#include <cstdio>

#include "app/assets/asset_path.hpp"
#include "app/assets/asset_table.hpp"
#include "app/assets/brotli_codec.hpp"
#include "app/assets/content_type.hpp"

namespace kiosk {
namespace {

// Enough of the plain bytes to recognise a file without a known extension.
constexpr std::size_t kSniffBytes = 64;

const assets::AssetEntry* find_entry(std::string_view request_path, std::string& key) {
  const auto& table = assets::compiled_assets();
  // The key may differ from the request: "/about/" can end up as "/about.html". The content type
  // has to follow the served key, since the request may have no extension.
  key = assets::resolve_asset_key(request_path,
                                  [&](std::string_view candidate) { return table.find(candidate) != nullptr; });
  return table.find(key);
}

}  // namespace

ServedAsset serve_asset(std::string_view request_path) {
  ServedAsset served;
  const assets::AssetEntry* entry = find_entry(request_path, served.path);
  if (entry == nullptr) {
    // Only possible with a table that lacks index.html; the context build refuses such a table.
    served.content_type = "text/plain";
    return served;
  }
  auto body = assets::brotli_decompress(assets::compiled_assets().stream(*entry), entry->plain_size);
  if (!body) {
    std::fprintf(stderr, "asset %s: %s\n", served.path.c_str(), body.error().c_str());
    served.content_type = "text/plain";
    return served;
  }
  served.body = std::move(*body);
  // The body must be moved into served first, because the sniffed view points into it.
  served.content_type = assets::content_type_for(served.path, std::string_view(served.body).substr(0, kSniffBytes));
  return served;
}

CompressedAsset serve_compressed_asset(std::string_view request_path) {
  CompressedAsset served;
  const assets::AssetEntry* entry = find_entry(request_path, served.path);
  if (entry == nullptr) {
    served.content_type = "text/plain";
    return served;
  }
  served.brotli = assets::compiled_assets().stream(*entry);
  // Only the start is decoded, to recognise the type; the client still gets the untouched stream.
  served.content_type = assets::content_type_for(served.path, assets::brotli_head(served.brotli, kSniffBytes));
  return served;
}

}  // namespace kiosk
