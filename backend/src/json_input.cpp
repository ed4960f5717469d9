/*
 * Builds client JSON through a SAX handler that counts open arrays and objects, and measures the
 * depth of values already built. Both count alike: [[1]] has depth 2.
 */
#include "json_input.hpp"

#include <utility>
#include <vector>

namespace content {
namespace {

// The DOM builder with a depth count: parsing stops at the first array or
// object past the limit.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<kiosk::Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<kiosk::Json>;

 public:
  // The false turns exceptions off, so bad syntax shows as a failed parse instead.
  DepthLimitedBuilder(kiosk::Json& result, int max_depth) : Base(result, false), max_depth_(max_depth) {}

  bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
  bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    // With a limit of 2, the third bracket of [[[ raises depth_ to 3; the false returned stops the
    // parser before that array is built.
    if (++depth_ <= max_depth_) return true;
    too_deep_ = true;
    return false;
  }
  int max_depth_;
  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::expected<kiosk::Json, JsonRefusal> parse_json_input(std::string_view text, int max_depth) {
  kiosk::Json result;
  DepthLimitedBuilder builder(result, max_depth);
  const bool parsed = kiosk::Json::sax_parse(text, &builder);
  // Asked first, because stopping for depth also makes sax_parse return false and would pass for
  // bad syntax.
  if (builder.too_deep()) return std::unexpected(JsonRefusal::TooDeep);
  if (!parsed || builder.is_errored()) return std::unexpected(JsonRefusal::Invalid);
  return result;
}

int json_depth(const kiosk::Json& value) {
  int deepest = 0;
  // Pending nodes wait on the heap with the number of levels around them.
  std::vector<std::pair<const kiosk::Json*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth + 1 > deepest) deepest = depth + 1;
    for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace content
