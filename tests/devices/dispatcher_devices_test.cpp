// The device commands as the page reaches them: through the dispatcher, with
// the product's device bodies and worker threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <tuple>
#include <mutex>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/thread_pool_runtime.hpp"
#include "devices/device_bodies.hpp"
#include "platform/serial/port_system.hpp"
#include "scripted_scale.hpp"
#include "temp_dir.hpp"
#include "test_ports.hpp"

namespace {

struct Answer {
  // Selects how value is read: the command's result when true, the error text when false.
  bool ok;
  kiosk::Json value;
};

// Collects answers to the calls it hands out, from any thread.
class Answers {
 public:
  // The returned callback keeps a pointer to this object, so an Answers must still exist when the
  // last call it serves is answered.
  kiosk::Responder responder() {
    return [this](bool ok, kiosk::Json value) {
      std::lock_guard lock(mutex_);
      answers_.push_back({ok, std::move(value)});
      // Fires only on the answer that brings the count to exactly the awaited number. Until
      // wait_for sets it, expected_ is 0, which a size taken after a push never equals, so early
      // answers leave the promise alone.
      if (answers_.size() == expected_) done_.set_value();
    };
  }
  std::vector<Answer> so_far() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // Blocks until count answers are in. The target is set and the present size checked under one
  // lock, so an answer arriving in between cannot be missed. A promise gives out its future once,
  // so an object can go through the blocking path a single time.
  std::vector<Answer> wait_for(std::size_t count) {
    {
      std::lock_guard lock(mutex_);
      expected_ = count;
      if (answers_.size() >= count) return answers_;
    }
    done_.get_future().wait();
    // The promise is fulfilled while the responder still holds the mutex; locking again waits for
    // it to leave before the list is copied.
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
  ASSERT_TRUE(
      kiosk::command_dispatcher({"get_scale_weight", kiosk::Json{{"input", 3}}, answers.responder()}, bodies, runtime));
  auto got = answers.wait_for(1);
  ASSERT_TRUE(got[0].ok) << got[0].value.dump();
  // Compares the JSON text, because the form of the number matters: the float 0.1 widened to a
  // double would print as 0.10000000149011612.
  EXPECT_EQ(got[0].value.dump(), "0.1");
}

TEST(DeviceCommands, TwoScaleCommandsAtOnceTheSecondCannotOpen) {
#ifdef _WIN32
  if (running_under_wine()) GTEST_SKIP() << "Wine lets a second opener share a COM port";
#endif
  // The script suits either winner. A tare takes "OK" and then reads "S 1"; a weight command finds
  // "OK" unreadable, asks again and gets "S 1".
  ScriptedScale device({std::string("OK"), std::string("S 1")});
  // Two workers let the commands overlap; run one after the other, both could open the port.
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
  // Which command loses is left open; exactly one failure also means the other command succeeded.
  EXPECT_EQ(failed, 1);
}

TEST(DeviceCommands, ThermometerRunsOnTheCallingThread) {
  TempDir dir("thermo-dispatch");
  // The file writes decimals with a comma, the same sign that separates its fields: 23,5 must come
  // back as 23.5 and 40,1 as 40.1.
  dir.write("1.csv", "2026-12-15 10:00:00,23,5\u2103,40,1%RH\n");
  kiosk::ThreadPoolRuntime runtime(1);
  Answers answers;
  auto bodies = device_bodies("");
  ASSERT_TRUE(kiosk::command_dispatcher(
      {"get_thermometer_data", kiosk::Json{{"filePath", dir.str()}}, answers.responder()}, bodies, runtime));
  auto got = answers.so_far();  // answered before the dispatcher returned
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].ok) << got[0].value.dump();
  // Comparing the dumped text fixes the order of the keys as well as their values.
  EXPECT_EQ(got[0].value.dump(), R"({"datetime":"2026-12-15 10:00:00","temperature":23.5,"humidity":40.1})");
}

// Files that once blocked the window's thread or filled its memory: each call is answered
// before the dispatcher returns, and the next ordinary reading still works.
TEST(DeviceCommands, HostileThermometerFilesAreAnsweredAndTheNextReadingWorks) {
  const std::string valid = "2026-12-15 10:00:00,23,5\u2103,40,1%RH\n";
  // In the POSIX rows 2.csv holds the good reading and 9.csv sorts above it, so the expected
  // datetime shows that the special entry was passed over. The last row ends in E2 84, the first
  // two of the degree sign's three bytes E2 84 83, and must fail although a valid line stands
  // before it.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* answer;  // the reading's datetime, or the start of the error text
    bool ok;
  };
  const Case cases[] = {
#ifndef _WIN32  // FIFOs and links to devices are POSIX folder entries
      {"the highest file a FIFO",
       [&](const TempDir& dir) {
         dir.write("2.csv", valid);
         ASSERT_EQ(::mkfifo((dir.path() / "9.csv").c_str(), 0600), 0);
       },
       "2026-12-15 10:00:00", true},
      {"the highest file a link to a device",
       [&](const TempDir& dir) {
         dir.write("2.csv", valid);
         std::filesystem::create_symlink("/dev/zero", dir.path() / "9.csv");
       },
       "2026-12-15 10:00:00", true},
#endif
      {"one line of 4 MiB without a line end",
       [](const TempDir& dir) { dir.write("1.csv", std::string(4 << 20, '7')); }, "No valid data found in the CSV file",
       false},
      {"a last line cut inside the degree sign",
       [&](const TempDir& dir) { dir.write("1.csv", valid + "2026-12-15 10:01:00,24,0\xE2\x84"); },
       "Failed to read line: ", false},
  };
  // Its 11:00 datetime differs from the 10:00 of the case files, so an answer left over from the
  // previous call cannot pass for this one.
  TempDir ordinary("thermo-ordinary");
  ordinary.write("1.csv", "2026-12-15 11:00:00,21,0\u2103,30,0%RH\n");
  kiosk::ThreadPoolRuntime runtime(1);
  // Shared by all cases, so a call that left the bodies in a bad state would show in the readings
  // that follow.
  auto bodies = device_bodies("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("thermo-hostile");
    c.make(dir);
    // Each case makes two calls: first on its own folder, then on the ordinary one, which must
    // succeed whatever the first gave.
    for (const auto& [path, ok, answer] : {std::tuple{dir.str(), c.ok, std::string(c.answer)},
                                           std::tuple{ordinary.str(), true, std::string("2026-12-15 11:00:00")}}) {
      Answers answers;
      ASSERT_TRUE(kiosk::command_dispatcher(
          {"get_thermometer_data", kiosk::Json{{"filePath", path}}, answers.responder()}, bodies, runtime));
      auto got = answers.so_far();
      ASSERT_EQ(got.size(), 1u);
      ASSERT_EQ(got[0].ok, ok) << got[0].value.dump();
      if (ok) {
        EXPECT_EQ(got[0].value["datetime"], answer);
      } else {
        EXPECT_TRUE(got[0].value.get<std::string>().starts_with(answer)) << got[0].value.dump();
      }
    }
  }
}

TEST(DeviceCommands, ThermometerPathThatIsNotTextIsAnArgumentError) {
  kiosk::ThreadPoolRuntime runtime(1);
  Answers answers;
  auto bodies = device_bodies("");
  kiosk::command_dispatcher({"get_thermometer_data", kiosk::Json{{"filePath", 5}}, answers.responder()}, bodies,
                            runtime);
  auto got = answers.so_far();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_FALSE(got[0].ok);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(got[0].value.get<std::string>().rfind("invalid args `filePath` for command `get_thermometer_data`", 0), 0u)
      << got[0].value.dump();
}
