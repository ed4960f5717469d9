/*
 * Turns the text a page posts into calls for the application, and the results into scripts that
 * run in the page. A message passes the origin check first, then parsing; its id goes into a
 * responder, and the call is either refused through that responder or handed on together with it.
 * Nothing is kept between messages, so the responder is what ties an answer to its call.
 */
#include "platform/webview/bridge_message.hpp"

#include <cstdio>

#include "common/json_nesting.hpp"
#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {

Result<BridgeMessage> parse_bridge_message(std::string_view json_text) {
  // Depth is checked before the full parse, so deeply nested text never reaches Json::parse; only
  // the head of such a call is read, enough to address the refusal.
  const bool too_deep = json_nests_too_deep(json_text);
  Json message = too_deep ? parse_call_head(json_text) : Json::parse(json_text, nullptr, false);
  if (message.is_discarded()) return fail("page message is not JSON");
  if (!message.is_object()) return fail("page message is not an object");
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number()) return fail("page message has no numeric id");
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return fail("page message has no command name");

  BridgeMessage parsed{*id, command->get<std::string>(), Json::object(), std::nullopt};
  if (too_deep) {
    parsed.refusal = call_too_deep_text(parsed.command);
    return parsed;
  }
  // Missing and null arguments both leave the empty object set above.
  if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
    parsed.args = std::move(*args);
  }
  return parsed;
}

void deliver_page_message(std::string_view page_uri, std::string_view json_text,
                          const std::function<Responder(Json id)>& responder_for,
                          const std::function<void(PageCall)>& on_call, PageOrigins origins) {
  if (!is_page_origin_uri(page_uri, origins)) {
    std::fprintf(stderr, "page message from %.*s dropped\n", static_cast<int>(page_uri.size()), page_uri.data());
    return;
  }
  auto message = parse_bridge_message(json_text);
  if (!message) {
    std::fprintf(stderr, "%s; dropped\n", message.error().c_str());
    return;
  }
  // Made before the refusal check, because a refused call is answered through the same responder
  // as one that runs.
  Responder respond = responder_for(std::move(message->id));
  if (message->refusal) return respond(false, Json(*message->refusal));
  on_call(PageCall{message->command, std::move(message->args), std::move(respond)});
}

std::optional<bool> print_dialog_notice(std::string_view json_text) {
  if (json_nests_too_deep(json_text)) return std::nullopt;
  const Json message = Json::parse(json_text, nullptr, false);
  // Unparsable text gives a discarded value, which is no object either. The size check keeps a
  // page call that also carries this key from passing as a notice.
  if (!message.is_object() || message.size() != 1) return std::nullopt;
  const auto notice = message.find("printDialog");
  if (notice == message.end() || !notice->is_string()) return std::nullopt;
  if (*notice == "open") return true;
  if (*notice == "closed") return false;
  return std::nullopt;
}

std::string answer_script(const Json& id, bool ok, const Json& value) {
  // ASCII-only JSON is a valid script literal whatever the text holds.
  const auto literal = [](const Json& j) { return j.dump(-1, ' ', true, Json::error_handler_t::replace); };
  // The guard makes the script do nothing on a page that has not defined the function. Invalid
  // UTF-8 in the value is replaced in the dump instead of throwing.
  return "window.__kioskResolve && window.__kioskResolve(" + literal(id) + ", " + (ok ? "true" : "false") + ", " +
         literal(value) + ");";
}

std::string print_outcome_script(PrintOutcome outcome) {
  const char* word = outcome == PrintOutcome::printed     ? "printed"
                     : outcome == PrintOutcome::cancelled ? "cancelled"
                                                          : "failed";
  return std::string("window.__kioskPrinted && window.__kioskPrinted(\"") + word + "\");";
}

}  // namespace kiosk::webview
