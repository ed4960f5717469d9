#pragma once
#include "app/command_bodies.hpp"
#include "app/page_call.hpp"
#include "app/task_runtime.hpp"

namespace kiosk {

// What the shell does with every page call: "plugin:" names are the shell's
// own commands, every other name goes to the dispatcher, and a name nobody
// knows is answered "Command <name> not found". Each call is answered once.
void route_page_call(PageCall call, const CommandBodies& bodies, TaskRuntime& runtime);

}  // namespace kiosk
