/*
 * Runs whole weight and tare commands against a scripted device that plays the scale's side of the
 * line. Each test gives the replies in order, issues a command through a Scale on the device's
 * port, then checks the result, the requests the device received or the text written to the output
 * stream. Between them they cover retries, the attempt bound, timeouts, refused tares and how long
 * a command holds the port.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "devices/scale.hpp"
#include "platform/serial/port_system.hpp"
#include "scripted_scale.hpp"
#include "test_ports.hpp"

using kiosk::scale::Scale;
using kiosk::scale::ScaleOptions;

namespace {

// Discovery finds nothing (no sysfs tree), so the configured port is used.
struct ScaleOnPort {
  explicit ScaleOnPort(const std::string& port, bool development = false, int max_attempts = 10)
      : ports(kiosk::serial::make_port_system("/nonexistent-sysfs")),
        scale(*ports,
              ScaleOptions{.port_setting = port, .development = development, .max_weight_attempts = max_attempts},
              out) {}
  // Members are built in the order they are declared, not in that of the initializer list. The
  // scale receives references to out and *ports, so both must stay declared before it.
  std::ostringstream out;
  std::unique_ptr<kiosk::serial::PortSystem> ports;
  Scale scale;
};

// Zeros are added through a counted string because a literal such as "OK\0\0\0" would be cut at
// its first zero when converted.
std::string zeros(std::size_t n) {
  return std::string(n, '\0');
}

}  // namespace

struct ReplyCase {
  // Becomes the end of the generated test's name, so it has to be unique in the table and hold
  // only letters and digits.
  const char* name;
  std::string first_reply;
  // A readable first reply gives its weight after one request; an unreadable
  // one makes the request go out again and the second reply ("S 5") counts.
  std::optional<float> weight_from_first;
};

class WeightReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(WeightReplies, GivesTheWeightOrAsksAgain) {
  const auto& c = GetParam();
  ScriptedScale device({c.first_reply, std::string("S 5\r\n")});
  ScaleOnPort kiosk(device.path());

  auto weight = kiosk.scale.get_scale_weight();

  ASSERT_TRUE(weight.has_value()) << weight.error();
  auto requests = device.requests();
  if (c.weight_from_first) {
    EXPECT_FLOAT_EQ(*weight, *c.weight_from_first);
    EXPECT_EQ(requests.size(), 1u);
  } else {
    EXPECT_FLOAT_EQ(*weight, 5.0f);
    EXPECT_EQ(requests.size(), 2u);
  }
  // A repeated request must be the same bytes as the first, so both are compared.
  for (const auto& request : requests) EXPECT_EQ(request, weight_request_bytes);
}

// Blanks, units and line ends around the number are tolerated, but not a sign inside it: the comma
// of "12,5" stays in place and the text does not parse as a number.
INSTANTIATE_TEST_SUITE_P(Table, WeightReplies,
                         testing::Values(ReplyCase{"UnitAndLineEnd", "S 12.5 kg\r\n", 12.5f},
                                         ReplyCase{"Negative", "S-0.02", -0.02f}, ReplyCase{"PlusSign", "S+3", 3.0f},
                                         ReplyCase{"LeadingBlank", " S 12.5", std::nullopt},
                                         ReplyCase{"LowerCase", "s 12.5", std::nullopt},
                                         ReplyCase{"SAlone", "S", std::nullopt},
                                         ReplyCase{"DecimalComma", "S 12,5", std::nullopt},
                                         ReplyCase{"TwoReadings", "S 1.0\r\nS 1.1", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line is written without development mode too, and "12.50" loses its last zero.
TEST(ScaleWeight, WritesTheWeightLineInShortestForm) {
  ScriptedScale device({std::string("S 12.50 kg\r\n")});
  ScaleOnPort kiosk(device.path());
  ASSERT_TRUE(kiosk.scale.get_scale_weight().has_value());
  EXPECT_EQ(kiosk.out.str(), "Weight: 12.5\n");
}

// The byte FF never occurs in UTF-8. Unlike an unreadable weight, this ends the command at once,
// so "S 5" is never asked for.
TEST(ScaleWeight, InvalidUtf8EndsTheCommandWithoutRetry) {
  ScriptedScale device({std::string("S \xFF 1.0\r\n"), std::string("S 5")});
  ScaleOnPort kiosk(device.path());
  auto weight = kiosk.scale.get_scale_weight();
  ASSERT_FALSE(weight.has_value());
  EXPECT_EQ(weight.error().rfind("Failed to convert serial data to string: ", 0), 0u) << weight.error();
  EXPECT_EQ(device.requests().size(), 1u);
}

TEST(ScaleWeight, GivesUpAfterTheAttemptBound) {
  // Every request gets the same unreadable reply. With the bound at 3, the third one ends the
  // command and no fourth request goes out.
  ScriptedScale device({}, std::string("S ?"));
  ScaleOnPort kiosk(device.path(), false, 3);
  auto weight = kiosk.scale.get_scale_weight();
  ASSERT_FALSE(weight.has_value());
  EXPECT_EQ(weight.error(), kiosk::scale::too_many_attempts_text(3));
  EXPECT_EQ(device.requests().size(), 3u);
}

// A successful tare is two exchanges on the line: the tare request, then a weight request whose
// reading becomes the result.
TEST(ScaleTare, OkWithZerosThenReadsTheWeight) {
  ScriptedScale device({"OK" + zeros(3), std::string("S 0.00 kg\r\n")});
  ScaleOnPort kiosk(device.path());
  auto weight = kiosk.scale.tare_scale();
  ASSERT_TRUE(weight.has_value()) << weight.error();
  EXPECT_FLOAT_EQ(*weight, 0.0f);
  EXPECT_EQ(device.requests(), (std::vector<std::string>{tare_request_bytes, weight_request_bytes}));
}

// Only zeros may follow "OK". The line end makes the reply a refusal, and the single request shows
// that no weight was asked for afterwards.
TEST(ScaleTare, OkWithLineEndIsRefusedWithTheReplyText) {
  ScriptedScale device({std::string("OK\r\n"), std::string("S 0")});
  ScaleOnPort kiosk(device.path());
  auto weight = kiosk.scale.tare_scale();
  ASSERT_FALSE(weight.has_value());
  EXPECT_EQ(weight.error(), "Failed to tare scale, response: OK\r\n");
  EXPECT_EQ(device.requests().size(), 1u);
}

TEST(ScaleCommands, SilentScaleTimesOut) {
  for (bool tare : {false, true}) {
    // An empty optional in the script stands for a request that gets no reply.
    ScriptedScale device({std::nullopt});
    ScaleOnPort kiosk(device.path());
    auto weight = tare ? kiosk.scale.tare_scale() : kiosk.scale.get_scale_weight();
    ASSERT_FALSE(weight.has_value()) << "tare " << tare;
    EXPECT_EQ(weight.error(), "Failed to read from serial port: Operation timed out");
  }
}

TEST(ScalePort, SecondCommandWhileTheFirstHoldsThePortFailsToOpen) {
#ifdef _WIN32
  if (running_under_wine()) GTEST_SKIP() << "Wine lets a second opener share a COM port";
#endif
  ScriptedScale device({std::string("S 1")});
  ScaleOnPort first(device.path()), second(device.path());
  kiosk::Result<float> first_weight;
  std::thread holder([&] { first_weight = first.scale.get_scale_weight(); });
  // The first command holds the port for at least its read second; wait until
  // its request has arrived, so it surely has the port open.
  for (int i = 0; i < 1000 && device.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above ends after about 5 seconds (1000 rounds of 5 ms) even without a request, so the
  // outcome is recorded here.
  const bool first_sent = !device.requests().empty();
  auto second_weight = first_sent ? second.scale.get_scale_weight() : kiosk::fail("not tried");
  // Joined before any ASSERT, which would return from the test and destroy a running thread,
  // ending the process. The join also makes first_weight ready to read here.
  holder.join();
  ASSERT_TRUE(first_sent) << "the first command never sent its request";
  ASSERT_FALSE(second_weight.has_value());
  EXPECT_EQ(second_weight.error(), "Failed to open port.");
  ASSERT_TRUE(first_weight.has_value()) << first_weight.error();
}

// Both commands use the same Scale. Had the refused tare kept the port, the weight command could
// not open it.
TEST(ScalePort, IsClosedAfterAFailedCommand) {
  ScriptedScale device({std::string("OK\r\n"), std::string("S 2")});
  ScaleOnPort kiosk(device.path());
  ASSERT_FALSE(kiosk.scale.tare_scale().has_value());
  auto weight = kiosk.scale.get_scale_weight();
  ASSERT_TRUE(weight.has_value()) << weight.error();
  EXPECT_FLOAT_EQ(*weight, 2.0f);
}

TEST(ScalePort, AbsentPortFailsToOpenWithDiagnosticsInDevelopment) {
  ScaleOnPort kiosk(absent_port, true);
  auto weight = kiosk.scale.get_scale_weight();
  ASSERT_FALSE(weight.has_value());
  EXPECT_EQ(weight.error(), "Failed to open port.");
  const std::string out = kiosk.out.str();
#ifndef _WIN32
  // The missing sysfs tree fails the listing; Windows lists its (here empty) device set.
  EXPECT_NE(out.find("Error finding ports: "), std::string::npos) << out;
#endif
  EXPECT_NE(out.find("Using port specified in .env file: " + absent_port + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed to open port: " + absent_port_cause() + "\n"), std::string::npos) << out;
}

// The same failure as above, but the cause goes only into the result and the stream stays empty.
TEST(ScalePort, ProductionModeWritesNoDiagnostics) {
  ScaleOnPort kiosk(absent_port, false);
  EXPECT_FALSE(kiosk.scale.get_scale_weight().has_value());
  EXPECT_EQ(kiosk.out.str(), "");
}
