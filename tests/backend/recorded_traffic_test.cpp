// The browser suite's recorded traffic (bench/backend/record-traffic) sent
// again, stack by stack, to a fresh service on the stack's seed: no request is
// refused by one of the service's limits where the recorded service was not,
// and each request is answered the status it was answered then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <set>

#include "recorded_traffic.hpp"
#include "traffic_replay.hpp"

using content_test::limit_refusal;
using content_test::load_recording;
using content_test::RecordedRequest;
using content_test::RecordedStack;
using content_test::ServiceProcess;
using content_test::TrafficReplay;

namespace {

const std::vector<RecordedStack>& recording() {
  static const auto loaded = load_recording();
  static const std::vector<RecordedStack> none;
  return loaded ? *loaded : none;
}

std::string describe(std::size_t index, const RecordedRequest& r, const content_test::ReplayedAnswer& answer) {
  return "#" + std::to_string(index) + " " + r.method + " " + r.target + " (" + r.auth + "): recorded " +
         std::to_string(r.status) + (r.error.empty() ? "" : " \"" + r.error + "\"") + ", replayed " +
         std::to_string(answer.status) + (answer.error.empty() ? "" : " \"" + answer.error + "\"");
}

// KIOSK_CONTENT_SERVICE replays against another build of the service (one with a limit lowered, say).
std::string service_binary() {
  const char* chosen = std::getenv("KIOSK_CONTENT_SERVICE");
  return chosen && *chosen ? chosen : CONTENT_SERVICE_BINARY;
}

// A folder for a seed the recording holds whole, removed at the end.
struct SeedFolder {
  SeedFolder() {
    std::random_device rd;
    path =
        std::filesystem::temp_directory_path() / ("recorded-seed-" + std::to_string(rd()) + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~SeedFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

TEST(RecordedTrafficFile, HoldsEveryBrowserTestFile) {
  const auto loaded = load_recording();
  ASSERT_TRUE(loaded) << loaded.error();
  std::set<std::string> recorded;
  for (const auto& stack : *loaded) recorded.insert(stack.name.substr(0, stack.name.find('#')));
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KIOSK_SOURCE_DIR) / "ui/e2e")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".e2e.ts")) {
      EXPECT_TRUE(recorded.contains(name)) << name << " is not in the recording: run bench/backend/record-traffic";
    }
  }
}

class RecordedTraffic : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RecordedTraffic, AnswersAsRecordedWithNothingRefusedByALimit) {
  const RecordedStack& stack = recording()[GetParam()];
  SeedFolder folder;
  const auto seed = content_test::seed_file(stack, folder.path);
  ASSERT_TRUE(seed) << seed.error();
  ServiceProcess service({"--seed", seed->string(), "--test-hooks"}, {}, {}, service_binary());
  ASSERT_TRUE(service.ready()) << service.start().output;
  TrafficReplay replay(service, *seed);

  // Writes go in their recorded order on the same seed, so each POST creates the record it
  // created then; where the page sent POSTs together the ids may come out swapped, and the
  // replay sends later paths with the ids this service gave.
  std::vector<std::string> refused, differing;
  for (std::size_t i = 0; i < stack.requests.size(); ++i) {
    const RecordedRequest& r = stack.requests[i];
    const auto answer = replay.send(r);
    if (limit_refusal(answer.status, answer.error) && !(answer.status == r.status && limit_refusal(r.status, r.error)))
      refused.push_back(describe(i, r, answer));
    // A request recorded without an answer (its client gave up, or the service was stopped) has no status to match.
    if (r.status != 0 && answer.status != r.status) differing.push_back(describe(i, r, answer));
  }
  EXPECT_THAT(refused, ::testing::IsEmpty());
  EXPECT_THAT(differing, ::testing::IsEmpty());
}

std::string stack_test_name(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string out;
  for (char c : recording()[info.param].name) {
    if (c == '.') break;
    out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  const auto second = recording()[info.param].name.find('#');
  return second == std::string::npos ? out : out + "_" + recording()[info.param].name.substr(second + 1);
}

// The stacks on the demo hospital, whose many resets seed it again each time, take half the time:
// a suite of their own, so that ctest runs the two side by side.
std::vector<std::size_t> stacks_where(bool demo) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < recording().size(); ++i)
    if ((recording()[i].seed == "demo") == demo) out.push_back(i);
  return out;
}

INSTANTIATE_TEST_SUITE_P(BrowserSuite, RecordedTraffic, ::testing::ValuesIn(stacks_where(false)), stack_test_name);
INSTANTIATE_TEST_SUITE_P(DemoBrowserSuite, RecordedTraffic, ::testing::ValuesIn(stacks_where(true)), stack_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordedTraffic);

}  // namespace
