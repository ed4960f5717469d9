#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/page_call.hpp"
#include "common/result.hpp"
#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {

// One page call as the page posts it: {id, command, args}.
struct BridgeMessage {
  Json id;  // a JSON number, echoed back unchanged
  std::string command;
  Json args;  // the argument object; {} when the page sent none
  // Set when the call is answered at once with this error instead of being run (its
  // arguments nest too deep to be read).
  std::optional<std::string> refusal;
};

// Fails (with the reason, for a diagnostic line) unless the text is a JSON
// object with a numeric id and a string command. A message nested too deep
// keeps only its id and command and carries its refusal.
Result<BridgeMessage> parse_bridge_message(std::string_view json_text);

// Hands one message that the page at `page_uri` posted to `on_call`, with the responder that
// `responder_for` makes for its id; a call refused at once is answered with its refusal. A message
// from a page off the page's origins, or one that is no page call, is dropped with a line on
// standard error.
void deliver_page_message(std::string_view page_uri, std::string_view json_text,
                          const std::function<Responder(Json id)>& responder_for,
                          const std::function<void(PageCall)>& on_call, PageOrigins origins = {});

// The page's notice that its print dialog opens (true) or has closed (false):
// {"printDialog": "open" | "closed"}; nullopt for any other message. The WebView2 runtime tells
// its host nothing of a page's print, and the page's thread waits while the dialog is up.
std::optional<bool> print_dialog_notice(std::string_view json_text);

// The script that hands one answer to the page.
std::string answer_script(const Json& id, bool ok, const Json& value);

// How a print the page asked for ended: sent to the printer, cancelled in the print dialog, or
// failed after the dialog.
enum class PrintOutcome { printed, cancelled, failed };

// The script that tells the page how its last print ended.
std::string print_outcome_script(PrintOutcome outcome);

}  // namespace kiosk::webview
