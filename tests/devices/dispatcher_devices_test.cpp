// The device commands as the page reaches them: through the dispatcher, with
// the product's device bodies and worker threads.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/thread_pool_runtime.hpp"
#include "devices/device_bodies.hpp"
#include "platform/serial/port_system.hpp"
#include "scripted_scale.hpp"
#include "temp_dir.hpp"

namespace {

struct Answer {
  bool ok;
  kiosk::Json value;
};

// Collects answers to the calls it hands out, from any thread.
class Answers {
 public:
  kiosk::Responder responder() {
    return [this](bool ok, kiosk::Json value) {
      std::lock_guard lock(mutex_);
      answers_.push_back({ok, std::move(value)});
      if (answers_.size() == expected_) done_.set_value();
    };
  }
  std::vector<Answer> so_far() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  std::vector<Answer> wait_for(std::size_t count) {
    {
      std::lock_guard lock(mutex_);
      expected_ = count;
      if (answers_.size() >= count) return answers_;
    }
    done_.get_future().wait();
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::vector<Answer> answers_;
  std::size_t expected_ = 0;
  std::promise<void> done_;
};

// No ports listed (no sysfs tree), so the scale port setting is opened.
kiosk::CommandBodies device_bodies(const std::string& scale_port) {
  kiosk::CommandBodies bodies;
  kiosk::install_device_bodies(bodies, kiosk::NativeSettings{.scale_port = scale_port},
                               kiosk::serial::make_port_system("/nonexistent-sysfs"));
  return bodies;
}

}  // namespace

TEST(DeviceCommands, ScaleWeightIgnoresArgumentsAndAnswersANumber) {
  ScriptedScale device({std::string("S 0.1 kg\r\n")});
  kiosk::ThreadPoolRuntime runtime(2);
  Answers answers;
  auto bodies = device_bodies(device.path());
  ASSERT_TRUE(kiosk::command_dispatcher({"get_scale_weight", kiosk::Json{{"input", 3}}, answers.responder()}, bodies, runtime));
  auto got = answers.wait_for(1);
  ASSERT_TRUE(got[0].ok) << got[0].value.dump();
  EXPECT_EQ(got[0].value.dump(), "0.1");
}

TEST(DeviceCommands, TwoScaleCommandsAtOnceTheSecondCannotOpen) {
  ScriptedScale device({std::string("OK"), std::string("S 1")});
  kiosk::ThreadPoolRuntime runtime(2);
  Answers answers;
  auto bodies = device_bodies(device.path());
  kiosk::command_dispatcher({"tare_scale", kiosk::Json::object(), answers.responder()}, bodies, runtime);
  kiosk::command_dispatcher({"get_scale_weight", kiosk::Json::object(), answers.responder()}, bodies, runtime);
  auto got = answers.wait_for(2);
  int failed = 0;
  for (const auto& a : got) {
    if (a.ok) continue;
    ++failed;
    EXPECT_EQ(a.value, "Failed to open port.");
  }
  EXPECT_EQ(failed, 1);
}

TEST(DeviceCommands, ThermometerRunsOnTheCallingThread) {
  TempDir dir("thermo-dispatch");
  dir.write("1.csv", "2026-12-15 10:00:00,23,5\u2103,40,1%RH\n");
  kiosk::ThreadPoolRuntime runtime(1);
  Answers answers;
  auto bodies = device_bodies("");
  ASSERT_TRUE(kiosk::command_dispatcher(
      {"get_thermometer_data", kiosk::Json{{"filePath", dir.str()}}, answers.responder()}, bodies, runtime));
  auto got = answers.so_far();  // answered before the dispatcher returned
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].ok) << got[0].value.dump();
  EXPECT_EQ(got[0].value.dump(), R"({"datetime":"2026-12-15 10:00:00","temperature":23.5,"humidity":40.1})");
}

TEST(DeviceCommands, ThermometerPathThatIsNotTextIsAnArgumentError) {
  kiosk::ThreadPoolRuntime runtime(1);
  Answers answers;
  auto bodies = device_bodies("");
  kiosk::command_dispatcher({"get_thermometer_data", kiosk::Json{{"filePath", 5}}, answers.responder()}, bodies, runtime);
  auto got = answers.so_far();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_FALSE(got[0].ok);
  EXPECT_EQ(got[0].value.get<std::string>().rfind("invalid args `filePath` for command `get_thermometer_data`", 0), 0u)
      << got[0].value.dump();
}
