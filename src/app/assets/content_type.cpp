/*
 * Chooses a MIME type from the path's extension, or from the leading bytes when the extension is
 * missing or unknown. content_type_for lowers the extension, scans by_extension in order and calls
 * sniff only after a miss, so a known extension wins even over bytes that contradict it.
 */
#include "app/assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace kiosk::assets {
namespace {

// Extensions must be lower case, since that is what lower_extension yields. The array size must
// equal the number of rows: a spare element would have an empty extension, match files without one
// and give them an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> by_extension{{
    {"html", "text/html"},       {"htm", "text/html"},
    {"js", "text/javascript"},   {"mjs", "text/javascript"},
    {"css", "text/css"},         {"json", "application/json"},
    {"map", "application/json"}, {"svg", "image/svg+xml"},
    {"png", "image/png"},        {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
    {"webp", "image/webp"},      {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},     {"woff", "font/woff"},
    {"ttf", "font/ttf"},         {"wasm", "application/wasm"},
    {"txt", "text/plain"},       {"bin", "application/octet-stream"},
}};

std::string lower_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  // Only the last path segment counts, so the dot in "/v1.2/readme" does not make an extension.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A leading dot does not start an extension: "/.json" has none, while "/.a.json" has "json".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// The prefix must be given in lower case, because only the head's characters are lowered before
// comparing.
bool starts_with_ignoring_blanks(std::string_view head, std::string_view prefix) {
  while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front()))) head.remove_prefix(1);
  if (head.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(head[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view sniff(std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (head.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (head.starts_with("GIF8")) return "image/gif";
  if (head.starts_with("wOF2")) return "font/woff2";
  if (head.starts_with("wOFF")) return "font/woff";
  // RIFF is a container shared by several formats. Bytes 4 to 7 hold a length, so the format name
  // sits at 8 to 11 and needs a head of at least 12 bytes.
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return "image/webp";
  if (starts_with_ignoring_blanks(head, "<!doctype html") || starts_with_ignoring_blanks(head, "<html")) {
    return "text/html";
  }
  if (starts_with_ignoring_blanks(head, "<svg")) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::string_view head) {
  const std::string ext = lower_extension(path);
  for (const auto& [known, type] : by_extension) {
    if (ext == known) return type;
  }
  return sniff(head);
}

}  // namespace kiosk::assets
