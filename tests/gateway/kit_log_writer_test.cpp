/*
 * Follows the requests the gateway sends when a save or delete carries a log input, and the entry
 * it posts at the end. A save reads the kit, writes it, looks up the user and the log type, reads
 * the kit again and posts the difference; a delete posts its entry before it removes the record.
 * FakeBackend plays the content service with scripted replies and records what it receives. The
 * tests compare that record, so the order of requests, their queries and their credentials are all
 * part of what is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/gateway_fixture.hpp"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using ::testing::StartsWith;

// The percent-encoded form of filters[code][$eq]=, as it appears in the request target.
constexpr const char* kTypeQuery = "filters%5Bcode%5D%5B%24eq%5D=";

class KitLogWriter : public GatewayTest {
 protected:
  void script_lookups(const std::string& code = "location") {
    server.on("GET", "/api/users/me", 200, R"({"id":7,"username":"ana"})");
    // The second type is there to show that the id is taken from the first element: the entries
    // expect 3, not 9.
    server.on("GET", "/api/kit-log-types", 200, R"({"data":[{"id":3,"code":")" + code + R"("},{"id":9}]})");
    server.on("POST", "/api/kit-logs", 200, R"({"data":{"id":100}})");
  }

  // Puts method, target and credential of a request on one line, so a single comparison covers the
  // order, the query and who is asking.
  static std::vector<std::string> lines(const std::vector<ReceivedRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.method + " " + r.target + " " + r.header("Authorization"));
    return out;
  }

  // Finds the entry by path, so it works wherever the post falls in the sequence. The word "none"
  // makes a missing post show up as a readable mismatch.
  static std::string posted_entry(const std::vector<ReceivedRequest>& requests) {
    for (const auto& r : requests) {
      if (r.path == "/api/kit-logs") return r.body;
    }
    return "none";
  }
};

// The two credentials have separate jobs: reads of the kit for the log use the service key, while
// the operation itself, the lookups and the post go out as the user.
const std::string kUser = "Bearer " + kToken;
const std::string kService = "Bearer " + kServiceKey;

TEST_F(KitLogWriter, KitMovedToStockRecordsOnlyTheLocationBeforeAndAfter) {
  script_lookups();
  // The replies are given in turn: the first answers the read before the PUT, the second the read
  // after it. Their updatedAt differs as well, yet it must not appear in the entry.
  server.on("GET", "/api/kits/4",
            {{200, R"({"data":{"id":4,"location":{"id":2,"name":"Inspection"},"updatedAt":"t1"}})"},
             {200, R"({"data":{"id":4,"location":{"id":3,"name":"Stock"},"updatedAt":"t2"}})"}});
  server.on("PUT", "/api/kits/4", 200, R"({"data":{"id":4,"name":"Kit A"}})");

  auto saved = save(fetch_input("kits", "4", "populate=location", Json{{"location", 3}},
                                log_input("location", std::nullopt, Json::array({1, 2, 3}))));
  ASSERT_TRUE(saved) << saved.error();
  // The caller gets the reply to the PUT, not the second read or the reply to the log post.
  EXPECT_EQ(*saved, Json::parse(R"({"data":{"id":4,"name":"Kit A"}})"));

  const auto requests = server.requests();
  // The first read has to come before the PUT, since the old location is gone afterwards. Both
  // reads repeat the caller's populate query so that the two states have the same shape.
  EXPECT_THAT(lines(requests),
              ::testing::ElementsAre("GET /api/kits/4?populate=location " + kService,
                                     "PUT /api/kits/4?populate=location " + kUser, "GET /api/users/me " + kUser,
                                     "GET /api/kit-log-types?" + std::string(kTypeQuery) + "location " + kUser,
                                     "GET /api/kits/4?populate=location " + kService, "POST /api/kit-logs " + kUser));
  EXPECT_EQ(requests.back().header("Content-Type"), "application/json");
  // A changed field is logged whole on both sides: location appears with its id and name, not just
  // the parts that differ.
  EXPECT_EQ(posted_entry(requests),
            R"({"data":{"kit":"4","kitLogType":"3","newData":{"location":{"id":3,"name":"Stock"}},)"
            R"("notifyLocations":[1,2,3],"oldData":{"location":{"id":2,"name":"Inspection"}},"user":"7"}})");
}

TEST_F(KitLogWriter, RecordsWhatChangedForEachKindOfRequest) {
  // One row describes a save with its log data, the replies to the kit reads, and the exact text
  // and number of requests that must follow.
  struct Case {
    const char* label;
    std::optional<std::string> id;
    std::optional<Json> body;
    std::optional<Json> log_data;
    std::vector<ScriptedReply> reads;  // GET /api/kits/4 in turn
    const char* saved_reply;
    const char* entry;  // the posted text
    // Six requests are two reads, the PUT, two lookups and the post. Log data given by the caller
    // makes both reads unnecessary, which leaves four.
    std::size_t requests;
  };
  // An entry is posted even when nothing changed, with both sides null. Log data that is present
  // but empty, or is a list, still replaces the reads and gives a null newData. A read that fails
  // counts as null and does not stop the save. Where one read reply is scripted, it answers both
  // reads.
  const Case cases[] = {
      {"unchanged value still posts",
       "4",
       Json{{"status", 1}},
       std::nullopt,
       {{200, R"({"data":{"id":4,"status":{"id":1}}})"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":null,"notifyLocations":null,"oldData":null,"user":"7"}})",
       6},
      {"integer then float counts as changed",
       "4",
       Json{{"weight", 5}},
       std::nullopt,
       {{200, R"({"data":{"id":4,"weight":5}})"}, {200, R"({"data":{"id":4,"weight":5.0}})"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":{"weight":5.0},"notifyLocations":null,"oldData":{"weight":5},"user":"7"}})",
       6},
      {"log data replaces the reads",
       "4",
       Json{{"status", 2}},
       Json{{"b", 1}, {"a", {{"y", 2}, {"x", 1}}}},
       {{200, R"({"data":{"id":4}})"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":{"a":{"x":1,"y":2},"b":1},"notifyLocations":null,"oldData":null,"user":"7"}})",
       4},
      {"empty log data",
       "4",
       std::nullopt,
       Json::object(),
       {{200, "{}"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":null,"notifyLocations":null,"oldData":null,"user":"7"}})",
       4},
      {"list as log data",
       "4",
       std::nullopt,
       Json::array({1}),
       {{200, "{}"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":null,"notifyLocations":null,"oldData":null,"user":"7"}})",
       4},
      {"failed reads count as null",
       "4",
       Json{{"status", 2}},
       std::nullopt,
       {{404, "{}"}},
       R"({"data":{"id":4}})",
       R"({"data":{"kit":"4","kitLogType":"3","newData":null,"notifyLocations":null,"oldData":null,"user":"7"}})",
       6},
  };
  for (const auto& c : cases) {
    FakeBackend fresh;  // one server per case keeps the request lists apart
    CommandBodies bodies;
    // These bodies point at the row's own server, not at the fixture's, so the save goes through
    // them directly and not through the fixture's helper.
    install_gateway_bodies(bodies, NativeSettings{fresh.base_url(), kServiceKey, "", false});
    fresh.on("GET", "/api/users/me", 200, R"({"id":7})");
    fresh.on("GET", "/api/kit-log-types", 200, R"({"data":[{"id":3}]})");
    fresh.on("POST", "/api/kit-logs", 200, "{}");
    fresh.on("GET", "/api/kits/4", c.reads);
    fresh.on("PUT", "/api/kits/4", 200, c.saved_reply);
    auto saved = await_json([&](BodyReply done) {
      bodies.save(fetch_input("kits", c.id, std::nullopt, c.body, log_input("status", c.log_data)), kToken, done);
    });
    ASSERT_TRUE(saved) << c.label << ": " << saved.error();
    const auto requests = fresh.requests();
    EXPECT_EQ(posted_entry(requests), c.entry) << c.label;
    EXPECT_EQ(requests.size(), c.requests) << c.label;
  }
}

TEST_F(KitLogWriter, CreateWithoutDataIdReadsUnderNullAndLogsTheTextNull) {
  script_lookups("created");
  // The reply has no data.id, so the id becomes the text null. It is used as such in the path of
  // the later read and as a string in the entry.
  server.on("POST", "/api/kits", 200, R"({"meta":{}})");
  // The failed read only leaves newData null; the save still succeeds and the entry is still
  // posted.
  server.on("GET", "/api/kits/null", 404, "{}");
  auto saved = save(fetch_input("kits", std::nullopt, std::nullopt, Json{{"name", "K"}}, log_input("created")));
  ASSERT_TRUE(saved) << saved.error();
  // A request without a query keeps its bare question mark, as in "/api/kits? ". The read after
  // the create takes its populate list from the body, because the input has none.
  EXPECT_THAT(lines(server.requests()),
              ::testing::ElementsAre("POST /api/kits? " + kUser, "GET /api/users/me " + kUser,
                                     "GET /api/kit-log-types?" + std::string(kTypeQuery) + "created " + kUser,
                                     "GET /api/kits/null?populate=name " + kService, "POST /api/kit-logs " + kUser));
  EXPECT_EQ(
      posted_entry(server.requests()),
      R"({"data":{"kit":"null","kitLogType":"3","newData":null,"notifyLocations":null,"oldData":null,"user":"7"}})");
}

TEST_F(KitLogWriter, CreateLogsTheNewRecordReducedToTheBodysKeys) {
  script_lookups("created");
  server.on("POST", "/api/kits", 200, R"({"data":{"id":12}})");
  // The stored record has more fields than the body sent. Code and createdAt are there to prove
  // that they are filtered out.
  server.on("GET", "/api/kits/12", 200,
            R"({"data":{"id":12,"name":"K","code":"X1","createdAt":"c","updatedAt":"u","photo":{"url":"/p.png"}}})");
  auto saved = save(fetch_input("kits", std::nullopt, std::nullopt,
                                Json{{"name", "K"}, {"photo", "data:image/png;base64,QQ=="}}, log_input("created")));
  ASSERT_TRUE(saved) << saved.error();
  // No read before a create: there is no id yet.
  EXPECT_EQ(server.requests().front().method, "POST");
  // Index 3 is the read of the new record, after the POST and the two lookups. Its id 12 comes
  // from the reply to that POST.
  EXPECT_EQ(server.requests().at(3).target, "/api/kits/12?populate=name,photo");
  // The photo is logged as the stored record shows it, so the data URL sent in the body does not
  // end up in the log.
  EXPECT_EQ(posted_entry(server.requests()),
            R"({"data":{"kit":"12","kitLogType":"3","newData":{"name":"K","photo":{"url":"/p.png"}},)"
            R"("notifyLocations":null,"oldData":null,"user":"7"}})");
}

TEST_F(KitLogWriter, DeleteLogsTheStoredRecordFirstThenDeletes) {
  script_lookups("deleted");
  server.on("GET", "/api/kits/4", 200, R"({"data":{"id":4,"name":"K","updatedAt":"u","status":{"id":1}}})");
  server.on("DELETE", "/api/kits/4", 200, R"({"data":{"id":4}})");
  // The input has no body, so there are no keys to reduce the record to and it is logged whole,
  // apart from updatedAt.
  auto deleted = remove(fetch_input("kits", "4", std::nullopt, std::nullopt, log_input("deleted")));
  ASSERT_TRUE(deleted) << deleted.error();
  // The record is read and logged while it still exists; the DELETE must stay last. Unlike in a
  // save, the lookups come before the read.
  EXPECT_THAT(lines(server.requests()),
              ::testing::ElementsAre("GET /api/users/me " + kUser,
                                     "GET /api/kit-log-types?" + std::string(kTypeQuery) + "deleted " + kUser,
                                     "GET /api/kits/4? " + kService, "POST /api/kit-logs " + kUser,
                                     "DELETE /api/kits/4? " + kUser));
  EXPECT_EQ(posted_entry(server.requests()),
            R"({"data":{"kit":"4","kitLogType":"3","newData":{"id":4,"name":"K","status":{"id":1}},)"
            R"("notifyLocations":null,"oldData":null,"user":"7"}})");
}

TEST_F(KitLogWriter, LookupIdsAreKeptAsJsonText) {
  // Ids are turned into text as JSON, so the number 7 becomes 7 but the string u-7 keeps its
  // quotes, which are then escaped in the entry.
  server.on("GET", "/api/users/me", 200, R"({"id":"u-7"})");
  // The first type has no id and is logged as the text null; the id 2 of the next one is not used
  // in its place.
  server.on("GET", "/api/kit-log-types", 200, R"({"data":[{"code":"x"},{"id":2}]})");
  // A 201 with an empty body is enough, so the reply to the post is not parsed.
  server.on("POST", "/api/kit-logs", 201, "");
  // The kit id in the entry comes from this reply and not from the input, which is why it carries
  // quotes although the caller passed a plain 4.
  server.on("PUT", "/api/kits/4", 200, R"({"data":{"id":"4"}})");
  // Log data is given so that no kit reads are made; none are scripted here.
  auto saved = save(fetch_input("kits", "4", std::nullopt, std::nullopt, log_input("x", Json{{"a", 1}})));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(
      posted_entry(server.requests()),
      R"({"data":{"kit":"\"4\"","kitLogType":"null","newData":{"a":1},"notifyLocations":null,"oldData":null,"user":"\"u-7\""}})");
}

TEST_F(KitLogWriter, TypeCodeTravelsFormEncoded) {
  script_lookups();
  server.on("PUT", "/api/kits/4", 200, R"({"data":{"id":4}})");
  ASSERT_TRUE(save(fetch_input("kits", "4", std::nullopt, std::nullopt, log_input("stock entry&x=1", Json{{"a", 1}}))));
  // Index 2 is the type lookup, after the PUT and the user lookup. The space becomes a plus sign,
  // and & and = are escaped, so the code cannot add a parameter of its own to the query.
  EXPECT_EQ(server.requests().at(2).target, "/api/kit-log-types?" + std::string(kTypeQuery) + "stock+entry%26x%3D1");
}

// The first failure stops the writer: later requests are not made. A save
// keeps its record and reports the prefixed text; a delete reports the text
// as it is and deletes nothing.
TEST_F(KitLogWriter, FailuresStopTheWriter) {
  // Holds one reply for each of the three log requests. A row spoils one of them and names the
  // last path that may then be reached.
  struct Case {
    const char* label;
    ScriptedReply user;
    ScriptedReply type;
    ScriptedReply post;
    const char* error;  // a prefix when it ends in ": "
    const char* last_path;
  };
  const ScriptedReply user_ok{200, R"({"id":7})"};
  const ScriptedReply type_ok{200, R"({"data":[{"id":3}]})"};
  const ScriptedReply post_ok{200, "{}"};
  // The rows follow the order of the requests: user, type, post. A refusal quotes the reply's
  // body, a reply that is not JSON gives a decoding error, and JSON of the wrong shape has a fixed
  // text. An empty type list is an error, unlike a first element without an id.
  const Case cases[] = {
      {"user refused",
       {401, R"({"error":"no token"})"},
       type_ok,
       post_ok,
       R"(Failed to fetch user data: {"error":"no token"})",
       "/api/users/me"},
      {"user not json",
       {200, "<html>"},
       type_ok,
       post_ok,
       "Failed to parse user data: error decoding response body: ",
       "/api/users/me"},
      {"user without id",
       {200, R"({"name":"ana"})"},
       type_ok,
       post_ok,
       "User ID not found in the response",
       "/api/users/me"},
      {"user is a list",
       {200, R"([{"id":1}])"},
       type_ok,
       post_ok,
       "User ID not found in the response",
       "/api/users/me"},
      {"type refused", user_ok, {500, "boom"}, post_ok, "Failed to fetch log_type: boom", "/api/kit-log-types"},
      {"type not json",
       user_ok,
       {200, "nope"},
       post_ok,
       "Failed to parse kitLogType response: error decoding response body: ",
       "/api/kit-log-types"},
      {"type list empty",
       user_ok,
       {200, R"({"data":[]})"},
       post_ok,
       "Invalid log_type response format",
       "/api/kit-log-types"},
      {"type data not a list",
       user_ok,
       {200, R"({"data":{"id":3}})"},
       post_ok,
       "Invalid log_type response format",
       "/api/kit-log-types"},
      {"type without data", user_ok, {200, "{}"}, post_ok, "Invalid log_type response format", "/api/kit-log-types"},
      {"post refused", user_ok, type_ok, {400, "rejected"}, "Failed to create log: rejected", "/api/kit-logs"},
  };
  for (const auto& c : cases) {
    // The ten rows run once as a save and once as a delete, each on its own server, so no request
    // carries over from one run to the next.
    for (const bool is_save : {true, false}) {
      FakeBackend fresh;
      CommandBodies bodies;
      install_gateway_bodies(bodies, NativeSettings{fresh.base_url(), kServiceKey, "", false});
      fresh.on("GET", "/api/users/me", {c.user});
      fresh.on("GET", "/api/kit-log-types", {c.type});
      fresh.on("POST", "/api/kit-logs", {c.post});
      fresh.on("PUT", "/api/kits/4", 200, R"({"data":{"id":4}})");
      fresh.on("DELETE", "/api/kits/4", 200, R"({"data":{"id":4}})");
      // With log data present the save skips its kit reads, and its first request is the PUT.
      const auto input = fetch_input("kits", "4", std::nullopt, std::nullopt, log_input("status", Json{{"a", 1}}));
      auto result = await_json([&](BodyReply done) {
        if (is_save) {
          bodies.save(input, kToken, done);
        } else {
          bodies.remove(input, kToken, done);
        }
      });
      const std::string label = std::string(c.label) + (is_save ? " (save)" : " (delete)");
      ASSERT_FALSE(result) << label;
      // Only a save adds the prefix. For "boom" on the type lookup it reports "Log creation
      // failed: Failed to fetch log_type: boom", and a delete reports the same without the first
      // part.
      const std::string expected = (is_save ? "Log creation failed: " : "") + std::string(c.error);
      // The decoding errors go on with details that are not pinned down here, so only their
      // beginning is compared.
      if (expected.ends_with(" ")) {
        EXPECT_THAT(result.error(), StartsWith(expected)) << label;
      } else {
        EXPECT_EQ(result.error(), expected) << label;
      }
      const auto requests = fresh.requests();
      ASSERT_FALSE(requests.empty()) << label;
      // The spoiled request must be the last one received, which shows that the writer did not go
      // on after it.
      EXPECT_EQ(requests.back().path, c.last_path) << label;
      if (is_save) {
        EXPECT_EQ(requests.front().method, "PUT") << label;  // the record stays saved
      }
      // In the delete runs this is the main point: a record that could not be logged must not be
      // removed.
      for (const auto& r : requests) EXPECT_NE(r.method, "DELETE") << label;
    }
  }
}

TEST_F(KitLogWriter, WithoutLogNothingButTheOperationIsSent) {
  server.on("PUT", "/api/kits/4", 200, R"({"data":{"id":4}})");
  server.on("DELETE", "/api/kits/4", 200, R"({"data":{"id":4}})");
  ASSERT_TRUE(save(fetch_input("kits", "4", std::nullopt, Json{{"status", 1}})));
  ASSERT_TRUE(remove(fetch_input("kits", "4")));
  // With no log input there are no lookups, no extra reads and no use of the service key, even
  // though the save has a body whose keys could have been populated.
  EXPECT_THAT(lines(server.requests()),
              ::testing::ElementsAre("PUT /api/kits/4? " + kUser, "DELETE /api/kits/4? " + kUser));
}

}  // namespace
}  // namespace kiosk
