/*
 * Pins down how answer_plugin_call sorts command names: a known one gets a value, an unknown one
 * under "plugin:" gets an error, and any other gets no answer at all.
 */
#include "app/shell_commands.hpp"

#include <string>

#include <gtest/gtest.h>

#include "app/product.hpp"

namespace kiosk {
namespace {

TEST(ShellCommands, AnswersTheVersionAndName) {
  auto version = answer_plugin_call("plugin:app|version", Json::object());
  // The outer check says the name was claimed, the inner one that it succeeded; only then is the
  // double dereference below valid.
  ASSERT_TRUE(version && *version);
  EXPECT_EQ(**version, Json("2.1.1"));
  auto name = answer_plugin_call("plugin:app|name", Json::object());
  ASSERT_TRUE(name && *name);
  EXPECT_EQ(**name, Json("velmora-kelto"));
}

TEST(ShellCommands, RefusesOtherShellNamesAsNotFound) {
  for (const char* command :
       {"plugin:app|Version", "plugin:app|version ", "plugin:", "plugin:shell|open", "plugin:updater|check"}) {
    auto answer = answer_plugin_call(command, Json::object());
    ASSERT_TRUE(answer) << command;
    ASSERT_FALSE(*answer) << command;
    // The name comes back unaltered, so "plugin:app|version " keeps its trailing space in the
    // message.
    EXPECT_EQ(answer->error(), std::string("Command ") + command + " not found");
  }
}

TEST(ShellCommands, LeavesEveryOtherNameToTheDispatcher) {
  // The prefix match is exact: a capital P, a leading space or a missing colon leaves the name
  // unclaimed.
  for (const char* command : {"get", "save", "Plugin:app|version", " plugin:app|version", "plugin", ""}) {
    EXPECT_FALSE(answer_plugin_call(command, Json::object())) << command;
  }
}

// The build's version and the one the page is told must not drift apart.
TEST(ProductIdentity, MatchesTheBuildsVersion) {
  EXPECT_EQ(kProductVersion, KIOSK_PROJECT_VERSION);
}

}  // namespace
}  // namespace kiosk
