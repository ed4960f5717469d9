#include "app/assets/asset_path.hpp"

namespace kiosk::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view index_key = "/index.html";

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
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

std::string resolve_asset_key(std::string_view request_path,
                              const std::function<bool(std::string_view)>& is_key) {
  std::string path = percent_decode(request_path);
  if (path.ends_with('/')) path.pop_back();
  if (path.empty()) return std::string(index_key);
  if (is_key(path)) return path;
  std::string with_html = path + ".html";
  if (is_key(with_html)) return with_html;
  return std::string(index_key);
}

}  // namespace kiosk::assets
