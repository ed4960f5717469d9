/*
 * Tries each page call as a shell command first, then hands it to the dispatcher. Both paths
 * answer through one shared CallAnswer, which takes over the page's responder.
 */
#include "app/startup_page_calls.hpp"

#include <memory>

#include "app/call_answer.hpp"
#include "app/dispatcher.hpp"
#include "app/shell_commands.hpp"

namespace kiosk {

void route_page_call(PageCall call, const CommandBodies& bodies, TaskRuntime& runtime) {
  // Shared ownership, because a worker may answer after this function has returned.
  auto answer = std::make_shared<CallAnswer>(call.command, std::move(call.respond));
  const Json no_args = Json::object();
  if (auto own = answer_plugin_call(call.command, call.args ? *call.args : no_args)) {
    if (*own)
      answer->succeed(std::move(**own));
    else
      answer->refuse(std::move(own->error()));
    return;
  }
  // Copied before the call is moved away, since the not-found answer still needs the name.
  const std::string name = call.command;
  call.respond = [answer](bool ok, Json value) {
    if (ok)
      answer->succeed(std::move(value));
    else
      answer->refuse(value.is_string() ? value.get<std::string>() : value.dump());
  };
  if (!command_dispatcher(std::move(call), bodies, runtime)) answer->refuse(command_not_found(name));
}

}  // namespace kiosk
