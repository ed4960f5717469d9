/*
 * Runs the update task against a local TLS test server and counts what it does. start_update_task
 * gets a runtime that stores the task instead of running it, so requests can be counted before and
 * after the test calls the task by hand. One feed names the version already in use, the other is
 * not served; both must cost one request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/updater/update_task.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"

namespace kiosk {
namespace {

// Keeps spawned tasks so the test decides when they run.
class HeldTasks final : public TaskRuntime {
 public:
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  std::vector<std::function<void()>> tasks;
};

TEST(UpdateTask, TheHookOnlySpawnsAndTheTaskChecksOnceWithoutRetry) {
  test::TempDir dir;
  auto tls = test::make_tls_identity(dir.path());
  auto key = test::make_signing_key(dir.path(), "k");
  test::TestServer server(&tls);
  // Equal to the 2.1.1 passed as current below, so the check ends quietly.
  server.serve("/same.json", R"({"version": "2.1.1", "platforms": {}})");

  struct Case {
    const char* feed;
    bool expect_error;
  };
  for (auto [feed, expect_error] : {Case{"/same.json", false}, Case{"/missing.json", true}}) {
    SCOPED_TRACE(feed);
    // Both cases share the server and its list of paths keeps growing, so requests are counted
    // from here.
    auto before = server.requested_paths().size();
    HeldTasks runtime;
    int finished = 0;
    UpdaterOptions options;
    options.ca_bundle = tls.cert;
    options.program = dir / "never-replaced";
    options.on_finished = [&finished] { ++finished; };
    start_update_task(runtime, UpdaterConfig{{server.url(feed)}, key.setting, "passive", "2.1.1"}, options);

    ASSERT_EQ(runtime.tasks.size(), 1u);
    EXPECT_EQ(server.requested_paths().size(), before) << "the hook itself must not touch the network";

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    runtime.tasks[0]();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(server.requested_paths().size(), before + 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(out, "");
    if (expect_error) {
      EXPECT_TRUE(err.starts_with("Error during update: ")) << err;
      // One newline means the failure is reported as a single line.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace kiosk
