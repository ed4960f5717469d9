/*
 * Checks that a page call gets one answer with the expected outcome, whether it names a built-in
 * shell command, a program command or nothing known. The helper call() routes one command through
 * route_page_call and collects what the responder receives. Its runtime runs spawned work inline,
 * so the tests can inspect the answers without waiting.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup_page_calls.hpp"

namespace kiosk {
namespace {

// Runs each task as soon as it is spawned.
class InlineRuntime final : public TaskRuntime {
 public:
  // The task finishes before spawn returns, on the caller's stack, so no thread outlives the
  // locals of call().
  void spawn(std::function<void()> task) override { task(); }
};

struct Answer {
  bool ok;
  Json value;
};

std::vector<Answer> call(const std::string& command, Json args, const CommandBodies& bodies) {
  std::vector<Answer> answers;
  InlineRuntime runtime;
  // The responder appends to a local by reference, so it must not be invoked after this function
  // returns.
  route_page_call({command, std::move(args),
                   [&](bool ok, Json value) {
                     answers.push_back({ok, value});
                   }},
                  bodies, runtime);
  return answers;
}

// The body keeps the pointer, so the caller's counter must outlive the returned bodies.
CommandBodies thermometer_bodies(int* reads) {
  CommandBodies bodies;
  bodies.get_thermometer_data = [reads](const std::string& dir) -> Result<Json> {
    ++*reads;
    return Json{{"dir", dir}};
  };
  return bodies;
}

TEST(ShellRouting, AnswersEveryCallExactlyOnce) {
  int reads = 0;
  const CommandBodies bodies = thermometer_bodies(&reads);
  struct Case {
    std::string command;
    Json args;
    bool ok;
    Json value;
  };
  // Names match exactly, by case and by spaces: the trailing space in the fourth case is echoed,
  // hence two spaces before "not found".
  const Case cases[] = {
      {"plugin:app|version", Json::object(), true, Json("2.1.1")},
      {"nope", Json::object(), false, Json("Command nope not found")},
      {"Get", Json::object(), false, Json("Command Get not found")},
      {"get_thermometer_data ", Json::object(), false, Json("Command get_thermometer_data  not found")},
      {"get_thermometer_data", Json{{"filePath", "/var/thermo"}}, true, Json{{"dir", "/var/thermo"}}},
  };
  for (const auto& c : cases) {
    const auto answers = call(c.command, c.args, bodies);
    // Stops here on a missing answer, since the checks below index the first one.
    ASSERT_EQ(answers.size(), 1u) << c.command;
    EXPECT_EQ(answers[0].ok, c.ok) << c.command;
    EXPECT_EQ(answers[0].value, c.value) << c.command;
  }
  // Of the five cases only the last reaches the body.
  EXPECT_EQ(reads, 1);
}

TEST(ShellRouting, UnknownShellCommandsAreRefused) {
  const auto answers = call("plugin:window|close", Json::object(), CommandBodies{});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_TRUE(answers[0].value.is_string());
}

TEST(ShellRouting, BadArgumentsAreAnsweredByTheDispatcher) {
  int reads = 0;
  const auto answers = call("get_thermometer_data", Json{{"filePath", 3}}, thermometer_bodies(&reads));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_NE(answers[0].value.get<std::string>().find("filePath"), std::string::npos);
  // The wrong type is refused before the body runs.
  EXPECT_EQ(reads, 0);
}

}  // namespace
}  // namespace kiosk
