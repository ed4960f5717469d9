#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/webview/bridge_message.hpp"

namespace kiosk::webview {
namespace {

TEST(BridgeMessage, TakesIdCommandAndArguments) {
  auto message = parse_bridge_message(R"({"id":7,"command":"get","args":{"input":{"entity":"kits"}}})");
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(message->id, Json(7));
  EXPECT_EQ(message->command, "get");
  EXPECT_EQ(message->args, Json::parse(R"({"input":{"entity":"kits"}})"));
}

TEST(BridgeMessage, MissingOrNullArgumentsAreAnEmptyObject) {
  for (const char* text : {R"({"id":1,"command":"tare_scale"})", R"({"id":1,"command":"tare_scale","args":null})"}) {
    auto message = parse_bridge_message(text);
    ASSERT_TRUE(message) << text;
    EXPECT_EQ(message->args, Json::object()) << text;
  }
}

TEST(BridgeMessage, ArgumentsThatAreNoObjectReachTheCommandAsSent) {
  // The command's own argument check answers such a call.
  auto message = parse_bridge_message(R"({"id":2,"command":"get","args":[1,2]})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->args, Json::parse("[1,2]"));
}

TEST(BridgeMessage, KeepsANonIntegerIdAsSent) {
  auto message = parse_bridge_message(R"({"id":1.5,"command":"get"})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->id.dump(), "1.5");
}

TEST(BridgeMessage, DropsWhatIsNotACall) {
  for (const char* text : {
           "",                                // nothing
           "{\"id\":1,\"command\":",          // cut off
           "\"get\"",                         // a bare string
           "[1,\"get\"]",                     // a list
           "42",                              // a number
           "null",                            //
           R"({"command":"get"})",            // no id
           R"({"id":"1","command":"get"})",   // id as text
           R"({"id":true,"command":"get"})",  // id as a boolean
           R"({"id":null,"command":"get"})",  //
           R"({"id":1})",                     // no command
           R"({"id":1,"command":3})",         // command as a number
           R"({"id":1,"command":null})",      //
           R"({"id":1,"command":["get"]})",   //
       }) {
    EXPECT_FALSE(parse_bridge_message(text)) << text;
  }
}

// A call nested too deep is not built: it keeps its id and command, to be answered at once.
TEST(BridgeMessage, ACallNestedTooDeepCarriesItsRefusal) {
  const std::string deep = std::string(30000, '[') + std::string(30000, ']');
  struct Case {
    std::string text;
    const char* command;
  };
  const Case cases[] = {
      {R"({"id":9,"command":"save","args":{"input":{"entity":"kits","body":{"layout":)" + deep + "}}}}", "save"},
      {R"({"args":{"x":)" + deep + R"(},"extra":[{}],"command":"get","id":9})", "get"},
  };
  for (const auto& c : cases) {
    auto message = parse_bridge_message(c.text);
    ASSERT_TRUE(message) << c.command;
    EXPECT_EQ(message->id, Json(9));
    EXPECT_EQ(message->command, c.command);
    EXPECT_EQ(message->args, Json::object());
    EXPECT_EQ(message->refusal,
              "invalid args for command `" + std::string(c.command) + "`: JSON nested deeper than 64 levels");
  }
  // 64 levels in all is still read as sent.
  const std::string at_limit =
      R"({"id":1,"command":"get","args":{"input":)" + std::string(62, '[') + std::string(62, ']') + "}}";
  auto message = parse_bridge_message(at_limit);
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->refusal);
  EXPECT_EQ(message->args["input"].dump(), std::string(62, '[') + std::string(62, ']'));
  // Too deep and no call: dropped as before.
  EXPECT_FALSE(parse_bridge_message(R"({"id":1,"args":)" + deep + "}"));
  EXPECT_FALSE(parse_bridge_message(deep));
}

TEST(PrintDialogNotice, OnlyThePagesTwoNoticesAreNotices) {
  const std::pair<std::string, std::optional<bool>> cases[] = {
      {R"({"printDialog":"open"})", true},
      {R"({"printDialog":"closed"})", false},
      {R"({"printDialog":"shut"})", std::nullopt},
      {R"({"printDialog":true})", std::nullopt},
      {R"({"printDialog":"open","id":1,"command":"get"})", std::nullopt},  // a call stays a call
      {R"({"id":1,"command":"get","args":{}})", std::nullopt},
      {R"(["printDialog","open"])", std::nullopt},
      {"not json", std::nullopt},
      {std::string(100, '[') + std::string(100, ']'), std::nullopt},
  };
  for (const auto& [text, notice] : cases) EXPECT_EQ(print_dialog_notice(text), notice) << text;
}

TEST(AnswerScript, CallsThePageResolverWithIdOutcomeAndValue) {
  EXPECT_EQ(answer_script(Json(3), true, Json("2.1.1")),
            R"(window.__kioskResolve && window.__kioskResolve(3, true, "2.1.1");)");
  EXPECT_EQ(answer_script(Json(4), false, Json("Command x not found")),
            R"(window.__kioskResolve && window.__kioskResolve(4, false, "Command x not found");)");
  EXPECT_EQ(answer_script(Json(5), true, Json::parse(R"({"data":[1,null]})")),
            R"(window.__kioskResolve && window.__kioskResolve(5, true, {"data":[1,null]});)");
}

TEST(AnswerScript, TextCannotBreakOutOfTheCall) {
  const std::string script = answer_script(Json(1), true, Json("\");alert(1);//\xe2\x80\xa8</script>"));
  EXPECT_EQ(script,
            "window.__kioskResolve && window.__kioskResolve(1, true, "
            "\"\\\");alert(1);//\\u2028</script>\");");
}

TEST(AnswerScript, InvalidUtf8IsReplacedInsteadOfFailing) {
  const std::string script = answer_script(Json(1), false, Json(std::string("bad \xff byte")));
  EXPECT_NE(script.find("bad \\ufffd byte"), std::string::npos) << script;
}

}  // namespace
}  // namespace kiosk::webview
