// The nesting limit on any text: what it reads parses as the parser alone reads it and nests
// no deeper than the limit; what it refuses as too deep nests deeper; a refused call's head
// keeps only a scalar id and command.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_nesting.hpp"

namespace {

// Counted with a stack of its own: a recursive walk is what the limit guards against.
std::size_t depth_of(const kiosk::Json& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const kiosk::Json*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : *value) pending.emplace_back(&item, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool too_deep = kiosk::json_nests_too_deep(text);
  const kiosk::Json plain = kiosk::Json::parse(text, nullptr, false);
  if (!plain.is_discarded() && too_deep != (depth_of(plain) > kiosk::kJsonNestingLimit)) std::abort();

  const auto limited = kiosk::parse_outside_json(text);
  if (limited) {
    if (too_deep || plain.is_discarded() || *limited != plain) std::abort();
  } else if (!too_deep && !plain.is_discarded()) {
    std::abort();
  }

  const kiosk::Json head = kiosk::parse_call_head(text);
  if (!head.is_discarded()) {
    if (!head.is_object() || head.size() > 2) std::abort();
    for (const auto& [key, value] : head.items()) {
      if ((key != "id" && key != "command") || value.is_structured()) std::abort();
    }
  }
  return 0;
}
