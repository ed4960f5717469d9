#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/command_bodies.hpp"
#include "app/task_runtime.hpp"
#include "common/result.hpp"

namespace kiosk::devhost {

struct IpcReply {
  int status;        // HTTP status
  std::string body;  // {"ok":true,"value":...} or {"ok":false,"error":...}
};

// One POST /ipc body, {"command": name, "args": {...}}, routed as the kiosk
// window routes a page call, and waited for on this thread.
IpcReply answer_ipc(std::string_view request_body, const CommandBodies& bodies, TaskRuntime& runtime);

// The page's assets and page calls over HTTP on 127.0.0.1 only.
class Server {
 public:
  Server(CommandBodies bodies, unsigned workers);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0: a free port); returns the bound port.
  Result<int> bind(int port);
  // Serves until stop(); false when the server could not run.
  bool run();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kiosk::devhost
