/*
 * Runs the gateway's read, save and delete operations against a scripted backend and inspects both
 * the results and the requests that arrived. Reads carry the service key, while saves and deletes
 * carry the user's token. A save turns its body into a multipart form: fields holding whole data
 * URLs are decoded into temporary files and sent as file parts, and the remaining fields follow as
 * one JSON part. Bad entity names and tokens must fail before anything is sent. The last tests
 * cover saves in parallel, answers arriving after the command bodies are destroyed, and a slow
 * read that must not delay a later one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "support/base64_text.hpp"
#include "support/gateway_fixture.hpp"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using ::testing::StartsWith;

class RecordOperations : public GatewayTest {};

TEST_F(RecordOperations, GetSendsTheUrlAsBuiltWithTheServiceKeyAndReturnsTheReply) {
  server.on("GET", "/api/kits", 200, R"({"data":[{"id":1}],"meta":{"pagination":{"total":1}}})");
  server.on("GET", "/api/kits/7", 200, R"({"data":{"id":7}})");

  auto list = get(fetch_input("kits"));
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(*list, Json::parse(R"({"data":[{"id":1}],"meta":{"pagination":{"total":1}}})"));

  // body and log are ignored by a read, even a log with a code.
  auto one = get(fetch_input("kits", "7", "populate=location", Json{{"x", 1}}, log_input("location")));
  ASSERT_TRUE(one) << one.error();

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  // The question mark is present even without a query, so a route with no parameters still ends in
  // "?".
  EXPECT_EQ(requests[0].target, "/api/kits?");
  EXPECT_EQ(requests[1].target, "/api/kits/7?populate=location");
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("Authorization"), "Bearer " + kServiceKey);
    EXPECT_EQ(request.header("User-Agent"), "velmora-kelto/2.1.1");
    EXPECT_EQ(request.body, "");
  }
}

TEST_F(RecordOperations, GetPassesThePagesQueryThroughAndEscapesOnlyUnsendableBytes) {
  server.on("GET", "/api/kits", 200, "{}");
  // The space in "a b" becomes %20, while the existing %20 stays as it is instead of turning into
  // %2520. Brackets, $ and : go through unchanged.
  ASSERT_TRUE(get(fetch_input("kits", std::nullopt, "filters[name][$containsi]=caixa%201&q=a b&sort=name:asc")));
  EXPECT_EQ(server.requests().at(0).target, "/api/kits?filters[name][$containsi]=caixa%201&q=a%20b&sort=name:asc");
}

TEST_F(RecordOperations, ReadAndDeleteFailures) {
  struct Case {
    int status;
    const char* body;
    const char* error;  // a prefix when it ends in ": "
  };
  // 599 has no standard reason phrase, so its message stops after the space and is matched as a
  // prefix. With status 200 the failure comes from the body, which is not JSON.
  const Case cases[] = {
      {404, R"({"error":"missing"})", "Failed to fetch data from Strapi: 404 Not Found"},
      {403, "", "Failed to fetch data from Strapi: 403 Forbidden"},
      {500, "x", "Failed to fetch data from Strapi: 500 Internal Server Error"},
      {599, "x", "Failed to fetch data from Strapi: 599 "},
      {200, "<html>", "error decoding response body: "},
      {200, "", "error decoding response body: "},
  };
  for (const auto& c : cases) {
    // Both methods get the same reply because a delete reports its failures with the same "Failed
    // to fetch data" wording as a read.
    server.on("GET", "/api/kits/1", c.status, c.body);
    server.on("DELETE", "/api/kits/1", c.status, c.body);
    auto read = get(fetch_input("kits", "1"));
    auto deleted = remove(fetch_input("kits", "1"));
    ASSERT_FALSE(read) << c.status;
    ASSERT_FALSE(deleted) << c.status;
    if (std::string(c.error).ends_with(" ")) {
      EXPECT_THAT(read.error(), StartsWith(c.error));
      EXPECT_THAT(deleted.error(), StartsWith(c.error));
    } else {
      EXPECT_EQ(read.error(), c.error);
      EXPECT_EQ(deleted.error(), c.error);
    }
  }
}

TEST_F(RecordOperations, UnreachableBackendGivesTheClientsErrorWithoutTheKey) {
  CommandBodies bodies;
  // Relies on nothing listening on this local port, so the error comes from the HTTP client and
  // not from a status. The key must not leak into that text.
  install_gateway_bodies(bodies, NativeSettings{"http://127.0.0.1:1", kServiceKey, "", false});
  auto result = await_json([&](BodyReply done) { bodies.get(fetch_input("kits"), done); });
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  EXPECT_EQ(result.error().find(kServiceKey), std::string::npos);
}

TEST_F(RecordOperations, DeleteSendsTheUsersTokenAndReturnsTheReply) {
  server.on("DELETE", "/api/kits/4", 200, R"({"data":{"id":4}})");
  // The name passed as a body is ignored: the request arrives with an empty body.
  auto deleted = remove(fetch_input("kits", "4", std::nullopt, Json{{"name", "x"}}));
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(*deleted, Json::parse(R"({"data":{"id":4}})"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].target, "/api/kits/4?");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + kToken);
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(RecordOperations, SaveWithoutBodySendsOnlyAnEmptyDataPart) {
  server.on("POST", "/api/kits", 200, R"({"data":{"id":9}})");
  auto saved = save(fetch_input("kits"));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, Json::parse(R"({"data":{"id":9}})"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/kits?");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + kToken);
  EXPECT_THAT(requests[0].header("Content-Type"), StartsWith("multipart/form-data; boundary="));
  // The parts are meaningful only if the backend recognised a multipart body, so this is settled
  // before they are looked at.
  ASSERT_TRUE(requests[0].multipart);
  ASSERT_EQ(requests[0].parts.size(), 1u);
  EXPECT_EQ(requests[0].parts[0].name, "data");
  EXPECT_EQ(requests[0].parts[0].file_name, "");
  EXPECT_EQ(requests[0].parts[0].content_type, "");
  // A missing body still gives a data part holding an empty object, so the form is never without
  // one.
  EXPECT_EQ(requests[0].parts[0].content, "{}");
}

TEST_F(RecordOperations, SaveUsesPutWithAnIdAndPostWithout) {
  server.on("PUT", "/api/kit-items/5", 200, R"({"data":{"id":5}})");
  server.on("POST", "/api/kit-items", 200, R"({"data":{"id":6}})");
  // The keys are given as b, a and must arrive as a, b: the data part is written in key order.
  ASSERT_TRUE(save(fetch_input("kit-items", "5", "populate=item", Json{{"b", 1}, {"a", 2}})));
  ASSERT_TRUE(save(fetch_input("kit-items", std::nullopt, std::nullopt, Json::array({1, 2}))));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].target, "/api/kit-items/5?populate=item");
  EXPECT_EQ(requests[0].parts.at(0).content, R"({"a":2,"b":1})");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/api/kit-items?");
  EXPECT_EQ(requests[1].parts.at(0).content, "{}");  // a body that is not an object sends no fields
}

TEST_F(RecordOperations, SaveUploadsDataUrlFieldsAsFilePartsInKeyOrderBeforeTheData) {
  server.on("PUT", "/api/kits/3", 200, R"({"data":{"id":3}})");
  // The keys are deliberately out of order: photo comes first here, but the parts must arrive as
  // avatar, blob, photo, scan. Text, numbers, lists, nested objects and null are no data URLs and
  // stay in the data part.
  const Json body = {
      {"photo", "data:image/png;base64,UE5HIQ=="},
      {"name", "A"},
      {"avatar", "data:image/webp;base64,V0VCUA=="},
      {"scan", "data:image/jpeg;base64,SlBH"},
      {"blob", "data:application/x-odd;base64,AAE="},
      {"nested", {{"z", 1}, {"a", {{"d", 1.5}, {"c", nullptr}}}}},
      {"list", {3, "x", false}},
      {"none", nullptr},
  };
  auto saved = save(fetch_input("kits", "3", std::nullopt, body));
  ASSERT_TRUE(saved) << saved.error();

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& parts = requests[0].parts;
  ASSERT_EQ(parts.size(), 5u);
  struct Expected {
    const char* name;
    const char* content_type;
    std::string content;
  };
  // The unlisted type application/x-odd is stored as .bin and so arrives as
  // application/octet-stream. Its content needs the explicit length 2, since a plain C string
  // would end at the leading zero byte.
  const Expected files[] = {
      {"files.avatar", "image/webp", "WEBP"},
      {"files.blob", "application/octet-stream", std::string("\x00\x01", 2)},
      {"files.photo", "image/png", "PNG!"},
      {"files.scan", "image/jpeg", "JPG"},
  };
  // The uploaded name is the entity, an underscore and twelve letters or digits; it reveals
  // neither the field nor the temporary file's name.
  const std::regex file_name("kits_[A-Za-z0-9]{12}");
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(parts[i].name, files[i].name);
    EXPECT_EQ(parts[i].content_type, files[i].content_type) << files[i].name;
    EXPECT_EQ(parts[i].content, files[i].content) << files[i].name;
    EXPECT_TRUE(std::regex_match(parts[i].file_name, file_name)) << parts[i].file_name;
  }
  // Two files of one save must not share a name, so the random tail is made per file, not per
  // request.
  EXPECT_NE(parts[0].file_name, parts[2].file_name);
  EXPECT_EQ(parts[4].name, "data");
  // The four uploaded fields are gone from the data. Sorting reaches nested objects, so a precedes
  // z and c precedes d, but list elements keep their order.
  EXPECT_EQ(parts[4].content,
            R"({"list":[3,"x",false],"name":"A","nested":{"a":{"c":null,"d":1.5},"z":1},"none":null})");

  // The files stay in the temporary directory, named after their keys.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_dir()))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared by
  // index.
  std::ranges::sort(names);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_THAT(names[0], ::testing::MatchesRegex("temp_avatar_.*\\.webp"));
  EXPECT_THAT(names[1], ::testing::MatchesRegex("temp_blob_.*\\.bin"));
  EXPECT_THAT(names[2], ::testing::MatchesRegex("temp_photo_.*\\.png"));
  EXPECT_THAT(names[3], ::testing::MatchesRegex("temp_scan_.*\\.jpe"));
}

TEST_F(RecordOperations, SaveSendsATextNamingALocalFileAsText) {
  server.on("POST", "/api/items", 200, R"({"data":{"id":1}})");
  const auto secret = temp_dir() / "secret.txt";
  // The temporary stream is destroyed at the end of this statement, which closes the file and puts
  // its text on disk before the save starts. The path thus names a real, readable file that the
  // save must not open.
  std::ofstream(secret) << "do not upload";
  auto saved =
      save(fetch_input("items", std::nullopt, std::nullopt, Json{{"photo", secret.string()}, {"hosts", "/etc/hosts"}}));
  ASSERT_TRUE(saved) << saved.error();
  const auto parts = server.requests().at(0).parts;
  // A file part would raise this count to two; a single part shows that both paths stayed text.
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].name, "data");
  EXPECT_EQ(parts[0].content, Json({{"hosts", "/etc/hosts"}, {"photo", secret.string()}}).dump());
}

// Texts that begin with "data:" but are no whole data URL were refused once ("Invalid base64
// data"), so such a record could never be saved; they go into "data" as the texts they are.
TEST_F(RecordOperations, SaveSendsTextThatOnlyBeginsWithDataAsText) {
  server.on("PUT", "/api/kit-items/4", 200, R"({"data":{"id":4}})");
  // Each text misses in its own way: the first has no comma, the second has one but no base64
  // marker, the third lacks its padding, and the fourth has a second comma after complete data.
  const Json body = {{"description", "data: 12/05 revisar pin\u00e7a"},
                     {"note", "data:12/05, revisar"},
                     {"photo", "data:image/png;base64,QQ"},
                     {"scan", "data:image/png;base64,QQ==,QQ=="}};
  auto saved = save(fetch_input("kit-items", "4", std::nullopt, body));
  ASSERT_TRUE(saved) << saved.error();
  const auto parts = server.requests().at(0).parts;
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].name, "data");
  EXPECT_EQ(Json::parse(parts[0].content), body);
  // Nothing may be written to disk for a text that turns out to be no data URL.
  EXPECT_TRUE(std::filesystem::is_empty(temp_dir()));
}

TEST_F(RecordOperations, SaveFailuresBeforeSendingSendNothing) {
  struct Case {
    Json body;
    std::string token;
    const char* error;  // a prefix when it ends in ": "
  };
  // Line breaks, a zero byte, a tab and DEL are all refused in a token. The zero byte case passes
  // its length, 3, because the text would otherwise be cut to "a".
  const Case cases[] = {
      {Json{{"name", "A"}}, "abc\ndef", "Invalid session token: it cannot form an Authorization header value"},
      {Json{{"name", "A"}}, "abc\r", "Invalid session token: it cannot form an Authorization header value"},
      {Json{{"name", "A"}}, std::string("a\0b", 3),
       "Invalid session token: it cannot form an Authorization header value"},
      {Json{{"name", "A"}}, "tab\there", "Invalid session token: it cannot form an Authorization header value"},
      {Json{{"name", "A"}}, "del\x7f", "Invalid session token: it cannot form an Authorization header value"},
  };
  for (const auto& c : cases) {
    auto saved = save(fetch_input("kits", "1", std::nullopt, c.body, log_input("modified")), c.token);
    ASSERT_FALSE(saved) << c.body.dump();
    if (std::string(c.error).ends_with(" ")) {
      EXPECT_THAT(saved.error(), StartsWith(c.error));
    } else {
      EXPECT_EQ(saved.error(), c.error);
    }
  }
  // Checked once after the loop, so a request from any of the cases would show. The log passed
  // with each save must not have caused one either.
  EXPECT_TRUE(server.requests().empty());
  auto deleted = remove(fetch_input("kits", "1"), "bad\ntoken");
  ASSERT_FALSE(deleted);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RecordOperations, AnEntityThatIsNoCollectionNameIsRefusedBeforeAnyRequest) {
  // A slash or question mark in the entity would change the path or start the query, so the name
  // is refused outright, and the error repeats it.
  for (const char* entity : {"../users", "users/me", "kits?filters[id]=1"}) {
    auto read = get(fetch_input(entity));
    ASSERT_FALSE(read) << entity;
    EXPECT_EQ(read.error(), std::string("Invalid entity name: ") + entity);
    EXPECT_FALSE(save(fetch_input(entity, "1", std::nullopt, Json{{"a", 1}}, log_input("modified")), kToken));
    EXPECT_FALSE(remove(fetch_input(entity, "1"), kToken));
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RecordOperations, AnIdCannotLeaveItsCollection) {
  // Unlike an entity, an id is escaped rather than refused: the dots and slash of "../users"
  // become %2E%2E%2F, which keeps it a single path segment below kits.
  server.on("GET", "/api/kits/%2E%2E%2Fusers", 404, "{}");
  ASSERT_FALSE(get(fetch_input("kits", "../users")));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/api/kits/%2E%2E%2Fusers?");
}

TEST_F(RecordOperations, SaveReplyFailures) {
  struct Case {
    int status;
    const char* body;
    const char* error;
  };
  // A refused save reports the backend's reply body, not the status, so an empty body leaves just
  // the prefix. The byte FF is not valid UTF-8 and is replaced by U+FFFD, the three bytes EF BF
  // BD.
  const Case cases[] = {
      {400, R"({"error":{"message":"name must be unique"}})",
       R"(Failed to create: {"error":{"message":"name must be unique"}})"},
      {500, "", "Failed to create: "},
      {404, "not \xFF utf8", "Failed to create: not \xEF\xBF\xBD utf8"},
      {200, "not json", "error decoding response body: "},
  };
  for (const auto& c : cases) {
    server.on("PUT", "/api/kits/2", c.status, c.body);
    auto saved = save(fetch_input("kits", "2", std::nullopt, Json{{"name", "A"}}));
    ASSERT_FALSE(saved) << c.status;
    // The status chooses the comparison here, because "Failed to create: " also ends in a space
    // but is the complete message for an empty body.
    if (c.status == 200) {
      EXPECT_THAT(saved.error(), StartsWith(c.error));
    } else {
      EXPECT_EQ(saved.error(), c.error);
    }
  }
}

// Many saves at once, each with its own photo under the same key: every
// upload must carry the photo of its own save.
TEST_F(RecordOperations, ConcurrentSavesUnderOneKeyKeepTheirOwnPhotos) {
  server.on("POST", "/api/kit-items", 200, R"({"data":{"id":1}})");
  constexpr int kSaves = 24;
  std::vector<std::thread> threads;
  // Sized up front so that each thread writes its own element: no lock is needed and the vector
  // never reallocates under a running thread.
  std::vector<Result<Json>> results(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    threads.emplace_back([&, i] {
      const std::string photo = "photo number " + std::to_string(i);
      const std::string encoded = base64_text(photo);
      // The tag travels in the data part next to the photo, which lets the checks below tell which
      // save a request came from.
      results[i] = save(fetch_input("kit-items", std::nullopt, std::nullopt,
                                    Json{{"photo", "data:image/png;base64," + encoded}, {"tag", i}}));
    });
  }
  // All threads are joined before the first ASSERT, since leaving the test with a joinable
  // std::thread would terminate the program. Joining also makes the results ready to read.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) ASSERT_TRUE(result) << result.error();

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(kSaves));
  std::set<int> tags;
  for (const auto& request : requests) {
    ASSERT_EQ(request.parts.size(), 2u);
    // Requests arrive in no fixed order, so the expected photo is worked out from the request's
    // own tag and not from its position. The data part is at index 1, after the file.
    const int tag = Json::parse(request.parts[1].content)["tag"].get<int>();
    tags.insert(tag);
    EXPECT_EQ(request.parts[0].content, "photo number " + std::to_string(tag));
  }
  // 24 different tags among 24 requests mean that no save was lost or sent twice.
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kSaves));
}

}  // namespace
}  // namespace kiosk

namespace kiosk {
namespace {

using namespace kiosk::testing;

// The page may be answered after the bodies are gone (the shell shutting
// down): a call in flight still gets its one answer.
TEST(GatewayLifetime, ACallInFlightIsAnsweredAfterTheBodiesAreGone) {
  FakeBackend server;
  // The 300 ms delay keeps the reply back long enough for the block below to end first.
  server.on("GET", "/api/kits", {{200, R"({"data":[]})", std::chrono::milliseconds(300)}});
  // Declared outside the block because the callback holds a reference to it and runs after the
  // block has ended.
  std::promise<Result<Json>> answer;
  {
    CommandBodies bodies;
    install_gateway_bodies(bodies, NativeSettings{server.base_url(), kServiceKey, "", false});
    bodies.get(fetch_input("kits"), [&](Result<Json> result) { answer.set_value(std::move(result)); });
  }
  // Blocks until the callback has run; without an answer the test would hang here rather than
  // fail.
  auto result = answer.get_future().get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, Json::parse(R"({"data":[]})"));
}

}  // namespace
}  // namespace kiosk

namespace kiosk {
namespace {

using namespace kiosk::testing;

// A read the backend holds back does not hold back the reads after it.
TEST(GatewayConcurrency, AnswersComeBackInCompletionOrder) {
  FakeBackend server;
  std::promise<void> release;
  // The reply to kits waits on this future, so the test decides when the slow read may finish
  // instead of relying on timing.
  server.on("GET", "/api/kits", {{200, R"({"data":"slow"})", {}, release.get_future().share()}});
  server.on("GET", "/api/items", 200, R"({"data":"fast"})");
  CommandBodies bodies;
  install_gateway_bodies(bodies, NativeSettings{server.base_url(), kServiceKey, "", false});

  std::promise<Result<Json>> slow;
  std::promise<Result<Json>> fast;
  // The slow read is started first, so a gateway that handled calls one after another would never
  // reach the fast one.
  bodies.get(fetch_input("kits"), [&](Result<Json> r) { slow.set_value(std::move(r)); });
  bodies.get(fetch_input("items"), [&](Result<Json> r) { fast.set_value(std::move(r)); });
  auto slow_answer = slow.get_future();

  auto fast_answer = fast.get_future().get();
  // A wait of zero seconds just polls: timeout means that the slow answer had not arrived when the
  // fast one did. The result is stored and checked later, after the release.
  const bool slow_still_pending = slow_answer.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
  release.set_value();  // before any assertion can leave the server waiting
  ASSERT_TRUE(fast_answer) << fast_answer.error();
  EXPECT_EQ((*fast_answer)["data"], "fast");
  EXPECT_TRUE(slow_still_pending);

  // Once released, the held read must still complete with its own reply.
  auto slow_result = slow_answer.get();
  ASSERT_TRUE(slow_result) << slow_result.error();
  EXPECT_EQ((*slow_result)["data"], "slow");
}

}  // namespace
}  // namespace kiosk
