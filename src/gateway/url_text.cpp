/*
 * Builds the backend's entity URLs and percent-encodes text for a path segment, a whole URL or
 * form data, each with its own set of bytes kept as they are. Encoding goes byte by byte, so a
 * character outside ASCII becomes several escapes in UTF-8: é turns into %C3%A9.
 */
#include "gateway/url_text.hpp"

namespace kiosk {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes the high four bits first: 0x2F becomes %2F.
void append_escaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// '%' is not listed, so escapes already in a URL pass through sendable_url unchanged instead of
// turning into %25.
bool url_cannot_hold(unsigned char byte) {
  if (byte <= 0x20 || byte >= 0x7F) return true;
  switch (byte) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

bool form_keeps(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '*' ||
         byte == '-' || byte == '.' || byte == '_';
}

// Unreserved bytes except '.', so an id can never become a "." or ".." path segment.
bool segment_keeps(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '_' || byte == '~';
}

}  // namespace

// build_entity_url inserts the name unescaped, so callers need this check first; '~' is refused
// although a path segment may keep it.
bool is_collection_name(std::string_view entity) {
  if (entity.empty()) return false;
  for (const char c : entity) {
    if (!segment_keeps(static_cast<unsigned char>(c)) || c == '~') return false;
  }
  return true;
}

std::string path_segment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (segment_keeps(byte)) {
      out += c;
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

// The '?' is written even without params, and only the id is escaped: entity "items", id "a/b" and
// params "x=1" add /api/items/a%2Fb?x=1 to the base.
std::string build_entity_url(std::string_view base_url, const FetchDataAsyncInput& input) {
  std::string url(base_url);
  url += "/api/";
  url += input.entity;
  if (input.id) {
    url += '/';
    url += path_segment(*input.id);
  }
  url += '?';
  if (input.params) url += *input.params;
  return url;
}

std::string sendable_url(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (url_cannot_hold(byte)) {
      append_escaped(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (form_keeps(byte)) {
      out += c;
    } else if (byte == ' ') {
      // A literal '+' is not among the kept bytes and becomes %2B, so it stays distinct from a
      // space.
      out += '+';
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

std::string form_pair(std::string_view key, std::string_view value) {
  return form_encode(key) + "=" + form_encode(value);
}

}  // namespace kiosk
