#include <gtest/gtest.h>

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
           "",                                    // nothing
           "{\"id\":1,\"command\":",              // cut off
           "\"get\"",                             // a bare string
           "[1,\"get\"]",                         // a list
           "42",                                  // a number
           "null",                                //
           R"({"command":"get"})",                // no id
           R"({"id":"1","command":"get"})",       // id as text
           R"({"id":true,"command":"get"})",      // id as a boolean
           R"({"id":null,"command":"get"})",      //
           R"({"id":1})",                         // no command
           R"({"id":1,"command":3})",             // command as a number
           R"({"id":1,"command":null})",          //
           R"({"id":1,"command":["get"]})",       //
       }) {
    EXPECT_FALSE(parse_bridge_message(text)) << text;
  }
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
