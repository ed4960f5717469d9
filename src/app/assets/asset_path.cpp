/*
 * Turns a request path into an asset key by decoding it and offering candidates to the caller's
 * is_key test in a fixed order. The index fallback is returned without that test, so a caller must
 * still be ready for a failed lookup.
 */
#include "app/assets/asset_path.hpp"

#include "common/hex_digit.hpp"

namespace kiosk::assets {
namespace {

int hex_value(char c) {
  return kiosk::hex_digit_value(c);
}

constexpr std::string_view index_key = "/index.html";

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a final "%4" is copied as it is. Decoded output is
    // not decoded again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string resolve_asset_key(std::string_view request_path, const std::function<bool(std::string_view)>& is_key) {
  std::string path = percent_decode(request_path);
  // Just one slash goes: "/" becomes empty and means the index page, while "/a//" becomes "/a/".
  if (path.ends_with('/')) path.pop_back();
  if (path.empty()) return std::string(index_key);
  if (is_key(path)) return path;
  std::string with_html = path + ".html";
  if (is_key(with_html)) return with_html;
  return std::string(index_key);
}

}  // namespace kiosk::assets
