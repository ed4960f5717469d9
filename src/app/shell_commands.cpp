#include "app/shell_commands.hpp"

#include <string>

#include "app/dispatcher.hpp"
#include "app/product.hpp"

namespace kiosk {

namespace {
constexpr std::string_view kShellPrefix = "plugin:";
}

std::optional<Result<Json>> answer_plugin_call(std::string_view command, const Json&) {
  if (!command.starts_with(kShellPrefix)) return std::nullopt;
  // Only what the page asks of the shell; everything else stays closed.
  if (command == "plugin:app|version") return Json(std::string(kProductVersion));
  if (command == "plugin:app|name") return Json(std::string(kProductName));
  return fail(command_not_found(command));
}

}  // namespace kiosk
