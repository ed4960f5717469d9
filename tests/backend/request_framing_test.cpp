// A request's body is framed one way only: a head that tells its length twice
// over, or by a coding the service does not know, is refused and its
// connection closed, so that no part of it is read as a request of its own;
// a body the head says is too large is refused before the client sends it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "raw_client.hpp"
#include "service_process.hpp"
#include "shared_service.hpp"

// Named, not anonymous: the test files are compiled together, and others have helpers of these names.
namespace request_framing {

using content_test::RawClient;
using content_test::status_of;

const std::string kLogin = R"({"identifier":"estoque","password":"estoque-senha"})";

std::string login_head(const std::string& framing) {
  return "POST /api/auth/local HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
         "\r\nContent-Type: application/json\r\n" + framing + "\r\n";
}

std::string chunked(const std::string& body) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

// What a client behind the request would have had answered if the tail were read as a request.
const std::string kTail =
    "GET /api/kits/1 HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey + "\r\n\r\n";

struct Case {
  const char* what;
  std::string request;
  int status;
  bool closes;
  std::string after_continue = {};  // sent once the service has answered 100 Continue
};

class RequestFraming : public content_test::SharedService {};

TEST_F(RequestFraming, ABodyIsFramedOneWayOnly) {
  const Case cases[] = {
      {"a length and chunks", login_head("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n" + kTail,
       400, true},
      {"two different lengths",
       login_head("Content-Length: 2\r\nContent-Length: " + std::to_string(kLogin.size()) + "\r\n") + kLogin + kTail,
       400, true},
      {"an unknown coding", login_head("Transfer-Encoding: xchunked\r\n") + chunked(kLogin) + kTail, 400, true},
      {"chunks after another coding", login_head("Transfer-Encoding: gzip, chunked\r\n") + chunked(kLogin) + kTail, 400,
       true},
      {"a body over the limit, its client waiting to be told to send it",
       login_head("Expect: 100-continue\r\nContent-Length: 100000000\r\n"), 413, true},
      // What kiosks and browsers send is answered as before.
      {"chunks", login_head("Transfer-Encoding: chunked\r\n") + chunked(kLogin), 200, false},
      {"the same length twice",
       login_head("Content-Length: " + std::to_string(kLogin.size()) +
                  "\r\nContent-Length: " + std::to_string(kLogin.size()) + "\r\n") +
           kLogin,
       200, false},
      {"a body within the limit, its client waiting to be told to send it",
       login_head("Expect: 100-continue\r\nContent-Length: " + std::to_string(kLogin.size()) + "\r\n"), 200, false,
       kLogin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client("127.0.0.1", service->port());
    ASSERT_TRUE(client.connected() && client.send(c.request));
    std::string answer;
    if (!c.after_continue.empty()) {
      client.read(answer, std::chrono::seconds(2));
      ASSERT_TRUE(answer.starts_with("HTTP/1.1 100 Continue\r\n\r\n")) << answer;
      answer.clear();
      ASSERT_TRUE(client.send(c.after_continue));
    }
    // An answer that keeps its connection is followed by silence.
    const auto end = client.read(answer, std::chrono::seconds(c.closes ? 10 : 2));
    EXPECT_EQ(status_of(answer), c.status) << answer;
    EXPECT_EQ(end != RawClient::End::Open, c.closes) << answer;
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "more than one answer: " << answer;
  }
}

}  // namespace request_framing
