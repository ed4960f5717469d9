#pragma once
#include <span>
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

struct CompressedAsset {
  std::string path;
  std::string content_type;
  std::span<const unsigned char> brotli;  // the stored stream, never copied; empty when nothing is stored
};

// The same rule, answering the stored Brotli stream as it is, for a client
// that decodes it itself.
CompressedAsset serve_compressed_asset(std::string_view request_path);

}  // namespace kiosk
