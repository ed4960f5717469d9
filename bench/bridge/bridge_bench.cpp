// Round trips per second of a no-op page call, measured in one run so the
// figures can be compared with each other:
//   dispatcher: command_dispatcher with a body that answers at once;
//   devhost:    POST /ipc "plugin:app|version" over loopback HTTP.
// bridge_bench [calls]   (default 20000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "app/dispatcher.hpp"
#include "app/thread_pool_runtime.hpp"
#include "devhost_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using kiosk::Json;

// The double-based duration keeps fractions of a second and makes the division floating point:
// 20000 calls in 0.5 s give 40000.
double per_second(int calls, Clock::duration took) {
  return calls / std::chrono::duration<double>(took).count();
}

// Neither body does real work, so the figures reflect the cost of getting a call in and its answer
// out. One answers through the reply callback, the other by its return value.
kiosk::CommandBodies instant_bodies() {
  kiosk::CommandBodies bodies;
  bodies.get = [](kiosk::FetchDataAsyncInput input, kiosk::BodyReply reply) { reply(Json(input.entity)); };
  bodies.get_thermometer_data = [](const std::string&) -> kiosk::Result<Json> { return Json::object(); };
  return bodies;
}

// One call at a time: dispatch, then wait for its answer.
double dispatcher_sequential(int calls, const char* command, const Json& args) {
  auto bodies = instant_bodies();
  kiosk::ThreadPoolRuntime runtime(4);
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    // A promise can be set only once, so each call gets a fresh one. The callback holds it by
    // reference, which is why the loop must wait before the iteration ends. The callback ignores
    // its bool, so a failed call would count as a round trip too.
    std::promise<void> done;
    kiosk::command_dispatcher({command, args, [&](bool, Json) { done.set_value(); }}, bodies, runtime);
    done.get_future().wait();
  }
  return per_second(calls, Clock::now() - start);
}

// All calls in flight at once.
double dispatcher_burst(int calls) {
  auto bodies = instant_bodies();
  kiosk::ThreadPoolRuntime runtime(4);
  const Json args{{"input", {{"entity", "kits"}}}};
  // Counts the answers still due. With 3 calls the decrements yield 2, 1 and 0 in whatever order
  // answers arrive, and being atomic, just one callback sees 0 and sets the promise. A count of
  // zero would never set it; main refuses such input.
  std::atomic<int> left = calls;
  std::promise<void> all_done;
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    kiosk::command_dispatcher({"get", args,
                               [&](bool, Json) {
                                 if (--left == 0) all_done.set_value();
                               }},
                              bodies, runtime);
  }
  all_done.get_future().wait();
  return per_second(calls, Clock::now() - start);
}

double devhost_clients(int port, int calls, int clients) {
  const std::string body = R"({"command":"plugin:app|version","args":{}})";
  const auto start = Clock::now();
  std::vector<std::future<int>> workers;
  for (int c = 0; c < clients; ++c) {
    // The async policy gives each client its own thread, instead of running it lazily inside
    // get(). The share rounds down: 25 calls over 8 clients make 3 each, 24 in all.
    workers.push_back(std::async(std::launch::async, [&, share = calls / clients] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      int ok = 0;
      for (int i = 0; i < share; ++i) {
        auto response = client.Post("/ipc", body, "application/json");
        // Adds 1 for a 200; a missing response stops at the first operand and adds 0.
        ok += response && response->status == 200;
      }
      return ok;
    }));
  }
  int ok = 0;
  for (auto& worker : workers) ok += worker.get();
  // Read after every worker has finished, so the time runs to the slowest client and includes
  // connecting.
  const auto took = Clock::now() - start;
  if (ok != calls / clients * clients) std::fprintf(stderr, "devhost: %d calls failed\n", calls - ok);
  return per_second(ok, took);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, which then ends in the usage message.
  const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (calls <= 0) {
    std::fprintf(stderr, "usage: bridge_bench [calls]\n");
    return 2;
  }

  const double direct_get = dispatcher_sequential(calls, "get", Json{{"input", {{"entity", "kits"}}}});
  const double direct_thermometer = dispatcher_sequential(calls, "get_thermometer_data", Json{{"filePath", "/tmp"}});
  const double direct_burst = dispatcher_burst(calls);

  kiosk::devhost::Server server(instant_bodies(), 4);
  auto port = server.bind(0);
  if (!port) {
    std::fprintf(stderr, "%s\n", port.error().c_str());
    return 1;
  }
  std::thread serving([&] { server.run(); });
  // At least 8, so that each of the eight clients has a call to make: 20 calls would otherwise
  // leave 5.
  const int http_calls = std::max(calls / 4, 8);
  const double http_one = devhost_clients(*port, http_calls, 1);
  const double http_eight = devhost_clients(*port, http_calls, 8);
  // Stopping comes before the join, which waits for run() to return.
  server.stop();
  serving.join();

  std::printf("page-call round trips per second (%d dispatcher calls, %d HTTP calls)\n", calls, http_calls);
  std::printf("  dispatcher, get on the task runtime, one at a time : %12.0f\n", direct_get);
  std::printf("  dispatcher, get_thermometer_data on this thread    : %12.0f\n", direct_thermometer);
  std::printf("  dispatcher, get, all in flight at once             : %12.0f\n", direct_burst);
  std::printf("  devhost /ipc version, 1 keep-alive client           : %12.0f\n", http_one);
  std::printf("  devhost /ipc version, 8 keep-alive clients          : %12.0f\n", http_eight);
  std::printf("  ratio dispatcher (one at a time) / devhost (1 client): %8.1f\n", direct_get / http_one);
  // One line per figure for bench/run: figure|value|unit|reference|reference value.
  std::printf(
      "sheet|devhost /ipc round trip (version), 1 client|%.1f|us|dispatcher round trip (get), one at a time|%.1f\n",
      1e6 / http_one, 1e6 / direct_get);
  // For the burst this is elapsed time divided by calls, not how long one call waited: 50000 per
  // second show as 20 us.
  std::printf("sheet|get, all in flight at once, per call|%.1f|us|one at a time|%.1f\n", 1e6 / direct_burst,
              1e6 / direct_get);
  return 0;
}
