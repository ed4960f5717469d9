/*
 * Splits a raw query string at "&" and files each value in a tree of ParamNode under the bracketed
 * parts of its key. parse_query cuts out a pair, decodes both halves, has split_key break the key
 * into names and walks down from the root with child_or_add. The first malformed key ends the
 * parse with an error, so a caller gets the complete tree or none.
 */
#include "query_string.hpp"

#include "api_error.hpp"
#include "common/hex_digit.hpp"
#include "request_limits.hpp"

namespace content {
namespace {

int hex_value(char c) {
  return kiosk::hex_digit_value(c);
}

std::unexpected<std::string> malformed(const std::string& key, const std::string& why = {}) {
  return kiosk::fail("Invalid parameter " + shortened(key) + (why.empty() ? "" : ": " + why));
}

// name[a][b] -> {name, a, b}; anything else between or after brackets is malformed.
kiosk::Result<std::vector<std::string>> split_key(const std::string& key) {
  std::vector<std::string> parts;
  auto open = key.find('[');
  std::string head = key.substr(0, open);
  if (head.empty() || head.find(']') != std::string::npos) return malformed(key);
  parts.push_back(head);
  std::size_t pos = open;
  while (pos != std::string::npos && pos < key.size()) {
    if (key[pos] != '[') return malformed(key);
    // Every level of a key is a level of recursion and SQL nesting further on.
    if (static_cast<int>(parts.size()) > kMaxQueryKeyDepth)
      return malformed(key, "nested deeper than " + std::to_string(kMaxQueryKeyDepth) + " brackets");
    auto close = key.find(']', pos);
    if (close == std::string::npos) return malformed(key);
    std::string part = key.substr(pos + 1, close - pos - 1);
    if (part.find('[') != std::string::npos) return malformed(key);
    // An empty part is kept as a name of its own: a[] gives {a, ""}.
    parts.push_back(part);
    pos = close + 1;
  }
  return parts;
}

}  // namespace

ParamNode::ParamNode() = default;

bool ParamNode::empty() const {
  return values.empty() && children.empty();
}

const ParamNode* ParamNode::child(std::string_view name) const {
  for (const auto& [key, node] : children)
    if (key == name) return &node;
  return nullptr;
}

ParamNode& ParamNode::child_or_add(const std::string& name) {
  for (auto& [key, node] : children)
    if (key == name) return node;
  // The returned reference holds only until another child is added to this same node, which may
  // move the vector's elements.
  children.emplace_back(name, ParamNode{});
  return children.back().second;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // %2F gives 2 * 16 + 15 = 47, the slash. A "%" without two hex digits after it stays as it
      // is, so "100%" decodes to itself.
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

kiosk::Result<ParamNode> parse_query(std::string_view raw) {
  ParamNode root;
  std::size_t start = 0;
  while (start <= raw.size()) {
    auto end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    auto pair = raw.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) {
      if (end == raw.size()) break;
      continue;
    }
    auto eq = pair.find('=');
    // Decoding comes after the cuts at "&" and the first "=", so %26 and %3D stay part of a key or
    // value, while brackets sent as %5B and %5D still count as brackets for split_key.
    std::string key = percent_decode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    auto parts = split_key(key);
    if (!parts) return kiosk::fail(parts.error());
    ParamNode* node = &root;
    for (const auto& part : *parts) node = &node->child_or_add(part);
    node->values.push_back(std::move(value));
    if (end == raw.size()) break;
  }
  return root;
}

}  // namespace content
