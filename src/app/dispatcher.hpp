#pragma once
#include <string>
#include <string_view>

#include "app/command_bodies.hpp"
#include "app/page_call.hpp"
#include "app/task_runtime.hpp"
#include "common/native_settings.hpp"

namespace kiosk {

// Routes one page call to its command body. Returns false when no command has
// the call's name; the call is then dropped unanswered and the caller answers
// the page with command_not_found(name). Returns true once the call is owned:
// it is answered exactly once, from the runtime's workers for the seven
// asynchronous commands, or before returning for get_thermometer_data (which
// runs on the calling thread). The bodies are copied into the tasks, so
// `bodies` need not outlive the call.
bool command_dispatcher(PageCall call, const CommandBodies& bodies, TaskRuntime& runtime);

// The shell's answer to a name that nothing handles.
std::string command_not_found(std::string_view command);

// The product's bodies: the backend gateway's, then the devices'.
CommandBodies make_command_bodies(const NativeSettings& settings);

}  // namespace kiosk
