/*
 * Runs the simulators as programs of their own and talks to them through the kiosk's device code.
 * SimulatedScale starts a scale simulator with the given arguments, keeps its link and ready line,
 * and hands out Scale objects for that port. Tests look at the ready line before the first
 * request, because the link is of use only once the simulator is up. The thermometer simulator
 * writes files instead, which are read after it has ended.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include "host_line.hpp"
#else
#include "child_process.hpp"
#endif
#include "devices/scale.hpp"
#include "devices/thermometer.hpp"
#include "platform/serial/port_system.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using kiosk::scale::Scale;

namespace {

#ifdef _WIN32
// Under Wine the Linux simulator is reached through a COM port of the prefix
// that points at its link; removing the link stops it.
struct SimulatedScale {
  // `ready` stays empty if the program does not start or the port never answers, which the tests
  // check for.
  explicit SimulatedScale(std::vector<std::string> extra) {
    std::string command = host_line::host_tool("scale-sim") + " --link " + com.link() + " --lease " + com.lease();
    for (const auto& arg : extra) command += " " + arg;
    // Its ready line cannot be read from here: the port answering stands for it.
    if (host_line::start_host_program(command) && host_line::wait_until([&] { return host_line::com_reachable(link); }))
      ready = "scale-sim ready on " + link;
  }

  Scale scale(int max_attempts = 10) {
    // Each call builds a new Scale over the same port system and output stream.
    return Scale(*ports, {.port_setting = link, .max_weight_attempts = max_attempts}, out);
  }

  // Declared first because `link` is initialised from its name.
  host_line::ComClaim com;
  std::string link = com.name();
  std::string ready;
  std::ostringstream out;
  std::unique_ptr<kiosk::serial::PortSystem> ports = kiosk::serial::make_port_system();
};

#else
struct SimulatedScale {
  // Members are initialised in their order of declaration, so the directory exists by the time the
  // argument list for the process is built from its path.
  explicit SimulatedScale(std::vector<std::string> extra)
      : dir("scale-sim"), link((dir.path() / "scale").string()), process([&] {
          std::vector<std::string> argv{SCALE_SIM_PATH, "--link", (dir.path() / "scale").string()};
          argv.insert(argv.end(), extra.begin(), extra.end());
          return argv;
        }()) {
    ready = process.first_line();
  }

  Scale scale(int max_attempts = 10) {
    return Scale(*ports, {.port_setting = link, .max_weight_attempts = max_attempts}, out);
  }

  // Declared before `process`, hence destroyed after it: the directory is not removed while the
  // ChildProcess object still exists.
  TempDir dir;
  std::string link;
  ChildProcess process;
  std::string ready;
  std::ostringstream out;
  std::unique_ptr<kiosk::serial::PortSystem> ports = kiosk::serial::make_port_system("/nonexistent-sysfs");
};

#endif

}  // namespace

TEST(ScaleSim, AnswersTheWeightFromItsControlFileAndTares) {
#ifdef _WIN32
  // The simulator reads it by its Linux path.
  const std::string control_path =
      host_line::env("KIOSK_WINE_PORTS") + "/weight-" + std::to_string(GetCurrentProcessId());
  const fs::path control = host_line::windows_path(control_path);
  // Removes the control file on every way out of the test, including a failed ASSERT; as it is
  // declared before the simulator, it acts after the simulator object is gone.
  struct Removed {
    fs::path file;
    ~Removed() { fs::remove(file); }
  } removed{control};
#else
  TempDir control_dir("scale-control");
  const fs::path control = control_dir.path() / "weight";
  const std::string control_path = control.string();
#endif
  // The temporary stream closes at the end of the statement, so the weight is on disk before the
  // simulator starts.
  std::ofstream(control) << "12.5\n";
  // The start weight of 1 differs from the 12.5 in the file, so the first step shows that the
  // control file takes precedence.
  SimulatedScale sim({"--weight", "1", "--control", control_path});
  ASSERT_EQ(sim.ready, "scale-sim ready on " + sim.link);

  // Each step: what the control file says, whether to tare first, and the
  // weight the kiosk then reads (net of the tare).
  struct Step {
    // Null leaves the file as the step before wrote it: the third step tares at 1250.75, and the
    // fourth then reads 1300.75 - 1250.75 = 50.
    const char* control;
    bool tare;
    float weight;
  } steps[] = {{nullptr, false, 12.5f}, {"1250.75", false, 1250.75f}, {nullptr, true, 0.0f}, {"1300.75", false, 50.0f}};
  for (const auto& step : steps) {
    if (step.control) std::ofstream(control) << step.control << "\n";
    // Every step uses a new Scale, so the tare that the fourth step relies on is not kept in that
    // object.
    auto weight = step.tare ? sim.scale().tare_scale() : sim.scale().get_scale_weight();
    ASSERT_TRUE(weight.has_value()) << weight.error();
    EXPECT_FLOAT_EQ(*weight, step.weight) << (step.control ? step.control : "-");
  }
}

TEST(ScaleSim, FaultModesGiveTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    bool tare;
    // Only the opening of the text is given, since the cause that follows it can vary.
    std::string error_prefix;
  } cases[] = {
      {{"--silent"}, false, "Failed to read from serial port: Operation timed out"},
      {{"--non-utf8"}, false, "Failed to convert serial data to string: "},
      {{"--malformed"}, false, kiosk::scale::too_many_attempts_text(2)},
      {{"--tare-reply", "OK\\r\\n"}, true, "Failed to tare scale, response: OK\r\n"},
  };
  for (const auto& c : cases) {
    SimulatedScale sim(c.args);
    ASSERT_FALSE(sim.ready.empty()) << c.args[0];
    // Two attempts keep the malformed case short, and its expected text is built for the same
    // number.
    auto scale = sim.scale(2);
    auto result = c.tare ? scale.tare_scale() : scale.get_scale_weight();
    ASSERT_FALSE(result.has_value()) << c.args[0];
    // rfind from position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(result.error().rfind(c.error_prefix, 0), 0u) << result.error();
  }
}

#ifndef _WIN32
TEST(ScaleSim, RemovesItsLinkWhenStopped) {
  SimulatedScale sim({"--weight", "2"});
  ASSERT_FALSE(sim.ready.empty());
  ASSERT_TRUE(fs::is_symlink(sim.link));
  EXPECT_EQ(sim.process.stop(), 0);
  // symlink_status looks at the link itself; following it would also report a dangling link as
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(sim.link)));
}

TEST(ScaleSim, StopsWhenItsLinkIsRemoved) {
  // Programs under Wine cannot signal it: removing the link is their stop.
  SimulatedScale sim({"--weight", "2"});
  ASSERT_FALSE(sim.ready.empty());
  fs::remove(sim.link);
  EXPECT_EQ(sim.process.wait(), 0);
}

TEST(ThermoSim, WritesLinesTheReaderAccepts) {
  TempDir dir("thermo-sim");
  // Only the parent directory exists here, so the simulator has to create "logs" itself.
  const std::string logs = (dir.path() / "logs").string();
  ChildProcess sim({THERMO_SIM_PATH, "--dir", logs, "--interval", "0", "--count", "5", "--lines-per-file", "3"});
  EXPECT_EQ(sim.first_line(), "thermo-sim writing " + logs);
  // Waiting for the exit ensures that all five lines are written before the files are read.
  EXPECT_EQ(sim.wait(), 0);

  // Five lines at three a file: 1.csv full, 2.csv with two.
  ASSERT_TRUE(fs::exists(fs::path(logs) / "1.csv"));
  std::ifstream second(fs::path(logs) / "2.csv");
  std::string text((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // header and two readings

  auto reading = kiosk::get_thermometer_data(logs);
  ASSERT_TRUE(reading.has_value()) << reading.error();
  // A time such as "2026-12-15 10:00:00" has 19 characters.
  EXPECT_EQ(reading->datetime.size(), 19u);
  EXPECT_GT(reading->temperature, 10.0);
  EXPECT_LT(reading->humidity, 100.0);
}
#endif
