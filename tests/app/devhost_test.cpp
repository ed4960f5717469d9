// devhost end to end: a spawned process, spoken to over loopback HTTP.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "accept_encoding.hpp"
#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/assets/brotli_codec.hpp"
#include "common/result.hpp"
#include "devhost_backend.hpp"
#include "devhost_process.hpp"
#include "loopback_listener.hpp"

namespace kiosk {
namespace {

using testing::DevhostProcess;
using testing::FakeBackend;

// The read timeout is 30 seconds, longer than the 10 seconds for which the fake backend of the
// fifty-call test may hold a reply back.
httplib::Client client_for(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  return client;
}

// Paths without a file of their own, with a query or a trailing slash, are expected to give the
// same page as the root, so a reload inside a client-side route still works.
TEST(Devhost, ServesTheIndexPageForTheRootAndForRoutes) {
  DevhostProcess devhost({});
  const std::string index = serve_asset("/").body;
  // An empty expected page would let the body comparisons below pass without proving anything.
  ASSERT_FALSE(index.empty());
  auto client = client_for(devhost.port());
  for (const char* path : {"/", "/index.html", "/login", "/kits/registration/step-2?x=1", "/login/"}) {
    auto response = client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_EQ(response->body, index) << path;
    // Only the start is compared, since a charset parameter may follow the media type.
    EXPECT_TRUE(response->get_header_value("Content-Type").starts_with("text/html")) << path;
    EXPECT_EQ(response->get_header_value("Cache-Control"), "no-store") << path;
  }
}

// Calls the header parser directly, without a process.
TEST(AcceptEncoding, TakesBrotliOnlyWhenTheClientNamesIt) {
  // The rows cover letter case, spaces around the weight, and a weight of zero, which means
  // refusal however many decimals it has. An explicit "br;q=0" outranks the wildcard beside it,
  // and "brotli" and "xbr" catch a parser that merely searches for the letters "br".
  const std::pair<const char*, bool> cases[] = {
      {"gzip, deflate, br, zstd", true},  // Chromium
      {"br", true},
      {"BR;q=0.5", true},
      {"gzip;q=1.0, br; q=0.1", true},
      {"*", true},
      {"", false},
      {"identity", false},
      {"gzip, deflate", false},
      {"br;q=0", false},
      {"br; q=0.000, gzip", false},
      {"*, br;q=0", false},
      {"brotli", false},
      {"gzip, xbr", false},
  };
  for (const auto& [header, accepted] : cases) EXPECT_EQ(devhost::accepts_brotli(header), accepted) << header;
}

// Returns a copy of the compressed bytes held in the asset table for a key, or an empty string
// when the table has no such entry.
std::string stored_stream(std::string_view key) {
  const auto& table = assets::compiled_assets();
  const auto* entry = table.find(key);
  if (entry == nullptr) return {};
  const auto stream = table.stream(*entry);
  return {reinterpret_cast<const char*>(stream.data()), stream.size()};
}

// The largest script of the page: the one whose recompression held every page load back.
std::string largest_script_key() {
  // The view points into the asset table while the loop runs; the return statement copies it. With
  // sizes 10, 40 and 40 the first 40 wins, because the comparison is strict. Without any non-empty
  // script the result is empty, which the callers have to check.
  std::string_view key;
  std::uint32_t size = 0;
  for (const auto& entry : assets::compiled_assets().entries) {
    if (entry.path.ends_with(".js") && entry.plain_size > size) {
      key = entry.path;
      size = entry.plain_size;
    }
  }
  return std::string(key);
}

TEST(Devhost, SendsTheStoredBrotliStreamToAClientThatAcceptsIt) {
  DevhostProcess devhost({});
  auto client = client_for(devhost.port());
  // Without this the client could unpack the body itself, and the comparison with the stored
  // stream would fail.
  client.set_decompress(false);
  const std::string script = largest_script_key();
  ASSERT_FALSE(script.empty());
  // The requested path and the table key differ for routes: "/login" has no entry of its own and
  // is answered with "/index.html". The type is a prefix of the expected Content-Type.
  struct Case {
    std::string path, key, type;
  };
  const std::vector<Case> cases{
      {script, script, "text/javascript"},
      {"/login", "/index.html", "text/html"},
      {"/logo-vertical.png", "/logo-vertical.png", "image/png"},
  };
  for (const auto& c : cases) {
    auto response = client.Get(c.path, httplib::Headers{{"Accept-Encoding", "gzip, deflate, br, zstd"}});
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, 200) << c.path;
    EXPECT_EQ(response->get_header_value("Content-Encoding"), "br") << c.path;
    EXPECT_TRUE(response->get_header_value("Content-Type").starts_with(c.type)) << c.path;
    EXPECT_EQ(response->get_header_value("Cache-Control"), "no-store") << c.path;
    // Byte for byte the compiled-in stream, not a second compression of it.
    EXPECT_TRUE(response->body == stored_stream(c.key)) << c.path;
    // Equality with the table alone would also hold for a damaged stream, so the received bytes
    // are unpacked and compared with the plain asset as well.
    const auto* bytes = reinterpret_cast<const unsigned char*>(response->body.data());
    auto plain = assets::brotli_decompress({bytes, response->body.size()}, serve_asset(c.key).body.size());
    ASSERT_TRUE(plain) << c.path;
    EXPECT_TRUE(*plain == serve_asset(c.key).body) << c.path;
  }
}

// Three ways of not accepting Brotli: naming only identity, refusing it with a zero weight, and
// listing other codings. Each must give the plain bytes and no Content-Encoding header, even
// though gzip would be acceptable in the last one.
TEST(Devhost, SendsPlainBytesToAClientWithoutBrotli) {
  DevhostProcess devhost({});
  auto client = client_for(devhost.port());
  client.set_decompress(false);
  const std::string script = largest_script_key();
  const std::string plain = serve_asset(script).body;
  // Also covers a table without scripts, where the key would be empty.
  ASSERT_FALSE(plain.empty());
  for (const char* accept : {"identity", "br;q=0", "gzip, deflate"}) {
    auto response = client.Get(script, httplib::Headers{{"Accept-Encoding", accept}});
    ASSERT_TRUE(response) << accept;
    EXPECT_EQ(response->status, 200) << accept;
    EXPECT_FALSE(response->has_header("Content-Encoding")) << accept;
    // Compared through a bool, so that a mismatch does not print two whole scripts.
    EXPECT_TRUE(response->body == plain) << accept;
  }
}

// One request body sent to /ipc with the status and the exact reply expected for it.
struct IpcCase {
  const char* body;
  int status;
  const char* reply;  // "" for no check of the body
};

TEST(Devhost, AnswersPageCallsOverIpc) {
  // None of the rows needs an answer from this backend: they ask for the version, name an unknown
  // command, or fail on their arguments or their shape.
  DevhostProcess devhost({"--backend", "http://127.0.0.1:9"});
  auto client = client_for(devhost.port());
  // Two levels of failure are kept apart. A well-formed call that fails is still status 200, with
  // "ok" false and the error as text. Status 400 is for bodies that are no call at all: invalid
  // JSON, an array, or a command that is absent or not a string. Missing "args" is accepted for a
  // command that takes none, and names are case-sensitive, so "Get" is unknown.
  const std::vector<IpcCase> cases{
      {R"({"command":"plugin:app|version","args":{}})", 200, R"({"ok":true,"value":"2.1.1"})"},
      {R"({"command":"plugin:app|version"})", 200, R"({"ok":true,"value":"2.1.1"})"},
      {R"({"command":"nope","args":{}})", 200, R"({"ok":false,"error":"Command nope not found"})"},
      {R"({"command":"Get","args":{"input":{"entity":"kits"}}})", 200,
       R"({"ok":false,"error":"Command Get not found"})"},
      {R"({"command":"plugin:shell|open","args":{}})", 200,
       R"({"ok":false,"error":"Command plugin:shell|open not found"})"},
      {R"({"command":"save","args":{"input":{"entity":"kits"}}})", 200,
       R"({"ok":false,"error":"invalid args `token` for command `save`: command save missing required key token"})"},
      {R"({"command":"get_thermometer_data","args":{"filePath":5}})", 200,
       R"({"ok":false,"error":"invalid args `filePath` for command `get_thermometer_data`: invalid type: integer `5`, expected a string"})"},
      {"not json", 400, ""},
      {R"([{"command":"get"}])", 400, ""},
      {R"({"args":{}})", 400, ""},
      {R"({"command":5})", 400, ""},
  };
  for (const auto& c : cases) {
    auto response = client.Post("/ipc", c.body, "application/json");
    ASSERT_TRUE(response) << c.body;
    EXPECT_EQ(response->status, c.status) << c.body;
    // Tests the first character; for "" that is the terminator, so the comparison is skipped.
    if (*c.reply) {
      EXPECT_EQ(response->body, c.reply) << c.body;
    }
  }
}

// A page from another site can make a browser send requests to a loopback port, so both the Host
// and the Origin header have to match this server.
TEST(Devhost, RefusesForeignHostsAndOrigins) {
  DevhostProcess devhost({});
  const std::string port = std::to_string(devhost.port());
  auto client = client_for(devhost.port());
  const std::string version = R"({"command":"plugin:app|version","args":{}})";
  struct Case {
    std::string host;
    std::string origin;  // "" sends none
    int status;
  };
  // The refused rows are near misses: the loopback address as the prefix of a longer name, the
  // right address with the next port, an origin that continues after the port, and https in place
  // of http. "null" is what browsers send for an origin they do not disclose.
  const std::vector<Case> cases{
      {"127.0.0.1:" + port, "", 200},
      {"localhost:" + port, "http://localhost:" + port, 200},
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},
      {"evil.example:" + port, "", 403},
      {"127.0.0.1.evil.example:" + port, "", 403},
      {"127.0.0.1:" + std::to_string(devhost.port() + 1), "", 403},
      {"127.0.0.1:" + port, "http://evil.example", 403},
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port + ".evil.example", 403},
      {"127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
      {"127.0.0.1:" + port, "null", 403},
  };
  for (const auto& c : cases) {
    httplib::Headers headers{{"Host", c.host}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    auto call = client.Post("/ipc", headers, version, "application/json");
    ASSERT_TRUE(call) << c.host << " " << c.origin;
    EXPECT_EQ(call->status, c.status) << c.host << " " << c.origin;
    // A refused call must not carry the command's result along with the status.
    if (c.status == 403) {
      EXPECT_EQ(call->body.find("2.1.1"), std::string::npos);
    }
  }
  // The Host check has to cover pages too, not just calls.
  auto page = client.Get("/", httplib::Headers{{"Host", "evil.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_EQ(page->body.find("<html"), std::string::npos);
}

// The process id and the test name make the file name distinct between test programs running at
// once. The stream is a temporary, so the file is flushed and closed before the path is returned.
std::filesystem::path write_key_file(const std::string& key) {
  auto path =
      std::filesystem::temp_directory_path() / ("devhost-key-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::ofstream(path) << key << "\n";
  return path;
}

TEST(Devhost, ReadsThroughTheBackendWithTheServiceKeyFromItsFileAndNeverPrintsIt) {
  const std::string key = "k3y-0f-the-s3rvice-7781";
  std::mutex mutex;
  std::string seen_path, seen_authorization;
  // The handler runs on a thread of the fake backend, so the two captured strings are shared under
  // the mutex.
  FakeBackend backend([&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seen_path = request.path;
    seen_authorization = request.get_header_value("Authorization");
    response.set_content(R"({"data":{"id":3,"name":"Caixa 3"},"meta":{}})", "application/json");
  });
  const auto key_file = write_key_file(key);
  {
    // The backend address gets a trailing slash, yet the path seen below has to be "/api/kits/3"
    // without a doubled one. The key file ends in a newline, which must not reach the
    // Authorization header either.
    DevhostProcess devhost(
        {"--backend", backend.url() + "/", "--service-key-file", key_file.string(), "--env", "development"});
    auto client = client_for(devhost.port());
    auto response =
        client.Post("/ipc", R"({"command":"get","args":{"input":{"entity":"kits","id":"3"}}})", "application/json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, R"({"ok":true,"value":{"data":{"id":3,"name":"Caixa 3"},"meta":{}}})");
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(seen_path, "/api/kits/3");
      EXPECT_EQ(seen_authorization, "Bearer " + key);
    }
    // Whatever these paths answer, the body must not contain the key; the status is left open.
    for (const char* path : {"/", "/ipc", "/service-key", "/../"}) {
      auto page = client.Get(path);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->body.find(key), std::string::npos) << path;
    }
    EXPECT_EQ(devhost.output().find(key), std::string::npos);
  }
  std::filesystem::remove(key_file);
}

// Page calls that wait on the backend must not queue behind each other: the
// fake backend answers only once all of them are in flight at the same time.
TEST(Devhost, KeepsFiftyWaitingCallsInFlightAtOnce) {
  constexpr int kCalls = 50;
  std::mutex mutex;
  std::condition_variable all_in;
  int in_flight = 0;
  int peak = 0;
  // Set by the first handler that times out, so later ones skip the wait. A host that handles one
  // call at a time then costs about 10 seconds, not 50 times 10.
  bool gave_up = false;
  FakeBackend backend([&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    // The wait below looks at the peak and not at in_flight, which drops again as soon as the
    // first handlers leave. A late waker would otherwise miss the moment when all 50 were present.
    peak = std::max(peak, ++in_flight);
    all_in.notify_all();
    // Bounded so that a host that serializes fails quickly instead of hanging.
    if (!gave_up && !all_in.wait_for(lock, std::chrono::seconds(10), [&] { return peak >= kCalls; })) {
      gave_up = true;
    }
    --in_flight;
    response.set_content(R"({"data":[]})", "application/json");
  });
  DevhostProcess devhost({"--backend", backend.url()});
  std::vector<std::future<int>> calls;
  for (int i = 0; i < kCalls; ++i) {
    // The async policy gives each call a thread of its own; a deferred one would not start before
    // get(), and the calls would run one after another.
    calls.push_back(std::async(std::launch::async, [port = devhost.port()] {
      auto client = client_for(port);
      auto response =
          client.Post("/ipc", R"({"command":"get","args":{"input":{"entity":"kits"}}})", "application/json");
      // The conditional applies to the whole "and" expression, so a failed request counts as 0 and
      // its body is not touched.
      return response && response->body == R"({"ok":true,"value":{"data":[]}})" ? 1 : 0;
    }));
  }
  int answered = 0;
  for (auto& call : calls) answered += call.get();
  EXPECT_EQ(answered, kCalls);
  std::lock_guard lock(mutex);
  EXPECT_EQ(peak, kCalls);
}

// A process that exits before printing its ready line makes the DevhostProcess constructor throw,
// so the exception stands for a refused option: an unknown environment, a key file that cannot be
// read, and an unknown flag.
TEST(Devhost, RefusesABadCommandLine) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--env", "staging"},
                                        std::vector<std::string>{"--service-key-file", "/nonexistent/key"},
                                        std::vector<std::string>{"--frobnicate", "1"}}) {
    EXPECT_THROW(DevhostProcess devhost(args), std::runtime_error) << args[0];
  }
}

}  // namespace
}  // namespace kiosk
