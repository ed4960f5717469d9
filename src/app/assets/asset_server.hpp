#pragma once
#include <string>
#include <string_view>

namespace kiosk {

struct ServedAsset {
  std::string path;          // the table key that was served
  std::string content_type;  // from the bytes and the extension
  std::string body;          // decompressed content
};

// The serving rule over the compiled-in asset table: percent-decode, drop a
// trailing "/", "" means "/index.html", retry with ".html", else index.html.
ServedAsset serve_asset(std::string_view request_path);

}  // namespace kiosk
