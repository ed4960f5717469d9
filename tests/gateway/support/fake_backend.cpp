/*
 * Runs a local HTTP server that answers from a script and records each request it handles. Every
 * route leads to one handler, which runs on the server's worker threads, so the script and the
 * record share a mutex with the test thread. The constructor returns only once the server is
 * running, and the destructor stops it before joining its thread.
 */
#include "support/fake_backend.hpp"

#ifndef _WIN32
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <memory>
#include <stdexcept>

namespace kiosk::testing {

std::string ReceivedRequest::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

FakeBackend::FakeBackend() {
  // A gated or delayed reply occupies its worker while it waits, so the pool is large enough to
  // keep serving other requests meanwhile.
  server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { handle(q, r, nullptr); });
  server_.Delete(".*", [this](const httplib::Request& q, httplib::Response& r) { handle(q, r, nullptr); });
  server_.Post(".*", [this](const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& c) {
    handle(q, r, &c);
  });
  server_.Put(".*", [this](const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& c) {
    handle(q, r, &c);
  });
  // httplib listens with a backlog of 5; many connections at once would
  // overflow it, so listen again on the bound socket with a deep queue.
  auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
  // The callback runs during binding and hands out the socket for the second listen call. The
  // server keeps the callback, so the handle is shared instead of captured by reference to a
  // local.
  server_.set_socket_options([listening](socket_t socket) {
    int yes = 1;
    const auto* option = reinterpret_cast<const char*>(&yes);  // Windows takes the option as char bytes
#ifndef _WIN32
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, option, sizeof yes);
#endif
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, option, sizeof yes);
    *listening = socket;
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake backend: no free port");
  if (*listening != INVALID_SOCKET) ::listen(*listening, SOMAXCONN);
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() before the accept loop runs would be lost and the join would hang.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() {
  server_.stop();
  thread_.join();
}

std::string FakeBackend::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeBackend::on(const std::string& method, const std::string& path, std::vector<ScriptedReply> replies) {
  std::lock_guard lock(mutex_);
  // Scripting the same method and path again replaces the replies still queued.
  script_[method + " " + path] = std::deque<ScriptedReply>(replies.begin(), replies.end());
}

void FakeBackend::on(const std::string& method, const std::string& path, int status, std::string body) {
  on(method, path, {ScriptedReply{status, std::move(body)}});
}

std::vector<ReceivedRequest> FakeBackend::requests() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void FakeBackend::handle(const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader* reader) {
  ReceivedRequest received;
  received.method = request.method;
  received.target = request.target;
  received.path = request.path;
  if (const auto mark = request.target.find('?'); mark != std::string::npos) {
    received.query = request.target.substr(mark + 1);
  }
  received.headers = request.headers;
  if (reader && request.is_multipart_form_data()) {
    received.multipart = true;
    (*reader)(
        [&](const httplib::MultipartFormData& header) {
          received.parts.push_back({header.name, header.filename, header.content_type, ""});
          return true;
        },
        [&](const char* data, size_t length) {
          // The header callback has already added the part, so content arriving in several pieces
          // is joined onto the last one.
          received.parts.back().content.append(data, length);
          return true;
        });
  } else if (reader) {
    (*reader)([&](const char* data, size_t length) {
      received.body.append(data, length);
      return true;
    });
  }

  ScriptedReply reply{404, R"({"error":"not scripted"})"};
  {
    std::lock_guard lock(mutex_);
    // Recorded before any waiting, so a test can see a request whose reply is still held back.
    received_.push_back(received);
    // The lookup uses the path without its query, so one script entry serves every query string.
    const auto it = script_.find(request.method + " " + request.path);
    if (it != script_.end() && !it->second.empty()) {
      reply = it->second.front();
      // The last reply stays and repeats: a script of A, B answers three requests with A, B, B.
      if (it->second.size() > 1) it->second.pop_front();
    }
  }
  // The waits happen after the lock is released; otherwise one held reply would block all other
  // requests and any call to requests().
  if (reply.gate.valid()) reply.gate.wait();
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  response.status = reply.status;
  response.set_content(reply.body, "application/json");
}

}  // namespace kiosk::testing
