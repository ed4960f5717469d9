#include "app/updater/update_task.hpp"

namespace kiosk {

// Placeholder until the updater lands: no check is made.
void start_update_task(TaskRuntime&, UpdaterConfig) {}

}  // namespace kiosk
