#pragma once
// Parses a raw query string into a tree of bracketed keys:
// filters[kits][id][$in][0]=3 becomes filters -> kits -> id -> $in -> 0 = "3".
// Repeated keys collect their values in order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace content {

struct ParamNode {
  // Declared here, defined where the node is complete (clang checks a
  // child pair's default construction while the node is still incomplete).
  ParamNode();

  std::vector<std::string> values;
  std::vector<std::pair<std::string, ParamNode>> children;

  const ParamNode* child(std::string_view name) const;
  ParamNode& child_or_add(const std::string& name);
  bool empty() const;
};

std::string percent_decode(std::string_view text);  // "+" is a blank
// An error is the text "Invalid parameter KEY" for a malformed key.
kiosk::Result<ParamNode> parse_query(std::string_view raw);

}  // namespace content
