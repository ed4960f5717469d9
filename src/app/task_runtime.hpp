#pragma once
#include <functional>

namespace kiosk {

// The asynchronous task runtime: spawned tasks run on worker threads; nobody
// waits for a task.
class TaskRuntime {
 public:
  virtual ~TaskRuntime() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace kiosk
