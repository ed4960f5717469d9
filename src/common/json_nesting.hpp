#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace kiosk {

// How deep arrays and objects may nest in JSON that comes from outside the program: the
// content service's replies, the page's calls, downloaded files. Copying, comparing and
// writing a value recurse once per level, so the depth is bounded where text becomes a value.
// The page's deepest reply (a surgery's kits with their items' photos) nests 10 levels, and a
// call wraps a record in 5 more; the content service stores nothing deeper than this either.
inline constexpr std::size_t kJsonNestingLimit = 64;

inline const std::string& json_too_deep_text() {
  static const std::string text = "JSON nested deeper than " + std::to_string(kJsonNestingLimit) + " levels";
  return text;
}

// The answer to a page call whose message nests too deep to be read.
inline std::string call_too_deep_text(std::string_view command) {
  return "invalid args for command `" + std::string(command) + "`: " + json_too_deep_text();
}

// Whether arrays and objects in TEXT nest deeper than the limit. One pass over the text,
// nothing built; brackets inside strings do not count. Exact for well-formed JSON, which is
// all the parser accepts afterwards.
inline bool json_nests_too_deep(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonNestingLimit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// TEXT as JSON, refused when it nests too deep; otherwise the parser's own error text.
inline Result<Json> parse_outside_json(std::string_view text) {
  if (json_nests_too_deep(text)) return fail(json_too_deep_text());
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return fail(error.what());
  }
}

// A page call's top-level `id` and `command` alone, for answering a call that is refused as
// too deep: every other member and every nested value is skipped without being built.
// Anything but an object gives a discarded value.
inline Json parse_call_head(std::string_view text) {
  const Json::parser_callback_t keep_head = [](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1) return parsed == "id" || parsed == "command";
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    return !(opens && depth >= 1);
  };
  Json head = Json::parse(text, keep_head, /*allow_exceptions=*/false);
  if (!head.is_object()) return Json(Json::value_t::discarded);
  return head;
}

}  // namespace kiosk
