#pragma once
#include <optional>
#include <string_view>

#include "common/result.hpp"

namespace kiosk {

// The shell's own commands, those whose name begins with "plugin:". Returns
// nullopt for any other name (those go to command_dispatcher). A "plugin:" name
// the shell does not know is answered with command_not_found's text.
std::optional<Result<Json>> answer_plugin_call(std::string_view command, const Json& args);

}  // namespace kiosk
