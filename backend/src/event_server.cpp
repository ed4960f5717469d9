#include "event_server.hpp"

#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/tcp.h>  // as connection_gate.cpp: the two cannot meet in one unit with glibc's
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "answer_budget.hpp"
#include "app/thread_pool_runtime.hpp"
#include "on_demand_workers.hpp"
#include "fair_workers.hpp"
#include "request_reader.hpp"
#include "socket_address.hpp"

namespace content {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Between requests a connection may stay idle this long (also the library's inactivity time-out),
// and every kept answer says so: well above the page's 5 s poll, so that a poll never meets a
// connection the service is closing at that moment.
constexpr unsigned kIdleSeconds = 15;
// Handlers at work at once (they block on SQLite, password checks and picture decoding, never
// on the HTTP thread); more requests wait for a free one, their connections suspended.
constexpr unsigned kWorkers = 16;
// Of them, what one client address may hold: many heavy requests from one address leave the rest
// to the others, and a hospital behind one address keeps most of them.
constexpr unsigned kWorkersPerAddress = 12;
// Sign-ins have workers of their own: they wait for one of the service's 4 password checks or
// for their address's turn, and many kiosks signing in at once would otherwise hold every worker
// the reads need.
constexpr unsigned kLoginWorkers = 8;
// Writes with files have workers of their own too, started as they come: one waits for its share
// of the decode budget there. Twice what one user may have under way, so that one user's burst
// leaves room for the others'.
constexpr unsigned kUploadWorkers = 16;
// What one connection may hold for its request head and the library's own bookkeeping.
constexpr std::size_t kConnectionMemory = std::size_t{64} * 1024;
// Far more than a loopback or LAN link needs in flight to run at full speed; a
// fixed size keeps the kernel from growing it to megabytes for a reader that takes nothing.
constexpr int kSendBufferBytes = 256 * 1024;
// Answers made whole wait in memory for their clients: a 26 MB page read at 30 KB/s stays for
// minutes. The page's own answers are far below the size that is always taken.
constexpr AnswerLimits kAnswerLimits{.total = std::size_t{192} * 1024 * 1024,
                                     .per_address = std::size_t{64} * 1024 * 1024,
                                     .always_taken = std::size_t{256} * 1024};
// How often deadlines are looked at.
constexpr milliseconds kSweep{100};

bool closes_connection(const char* value) {
  return value && ::strcasestr(value, "close") != nullptr;
}

int socket_of(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

// Whether the client has closed (or reset) its connection; bytes of a next request do not count.
bool client_gone(int sock) {
  char next = 0;
  const ssize_t got = ::recv(sock, &next, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

// One request on its way through the server: what has arrived of it and, once made, its answer.
struct ServerExchange {
  explicit ServerExchange(std::string target) : reader(std::move(target)) {}
  RequestReader reader;
  HttpResponse response;
  bool dispatched = false;
  std::size_t held = 0;  // of the answer budget, for the client's address
};

// A connection refused at the door: its 503 is sent, and what it sends is read a
// little while before it is closed, so that the close does not reset the answer away.
struct RefusedConnection {
  int sock;
  Clock::time_point until;
};

struct EventServer::State {
  ConnectionLimits limits;
  const HttpRoutes& routes;
  ConnectionGate gate;
  FairWorkers workers{kWorkers, kWorkersPerAddress};
  kiosk::ThreadPoolRuntime login_workers{kLoginWorkers};
  OnDemandWorkers upload_workers{kUploadWorkers};
  int listener = -1;
  MHD_Daemon* daemon = nullptr;
  std::vector<RefusedConnection> refused;
  AnswerBudget answers{kAnswerLimits};

  State(ConnectionLimits l, const HttpRoutes& r)
      : limits(l), routes(r), gate(limits, std::chrono::seconds(kIdleSeconds)) {}

  static void* on_uri(void*, const char* uri, MHD_Connection*) {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the library hands it back; freed on completion
    return new ServerExchange(uri ? uri : "");
  }

  static ssize_t drop_body(void*, std::uint64_t, char*, std::size_t) { return MHD_CONTENT_READER_END_WITH_ERROR; }

  static MHD_Result send(MHD_Connection* connection, HttpResponse& res) {
    MHD_Response* answer = nullptr;
    if (res.drop) {
      answer = MHD_create_response_from_callback(res.body.size(), 1024, drop_body, nullptr, nullptr);
    } else if (res.file >= 0) {
      answer = MHD_create_response_from_fd(res.file_size, res.file);
      if (answer) res.file = -1;  // the library closes it with the answer
    } else {
      // The exchange keeps the body until the library reports the request complete.
      answer = MHD_create_response_from_buffer(res.body.size(), res.body.data(), MHD_RESPMEM_PERSISTENT);
    }
    if (!answer) return MHD_NO;
    if (!res.content_type.empty()) MHD_add_response_header(answer, "Content-Type", res.content_type.c_str());
    bool closes = closes_connection(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Connection"));
    for (const auto& [name, value] : res.headers) {
      MHD_add_response_header(answer, name.c_str(), value.c_str());
      closes = closes || (::strcasecmp(name.c_str(), "Connection") == 0 && closes_connection(value.c_str()));
    }
    static const std::string keep_alive = "timeout=" + std::to_string(kIdleSeconds);
    if (!closes) MHD_add_response_header(answer, "Keep-Alive", keep_alive.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(res.status), answer);
    MHD_destroy_response(answer);
    return queued;
  }

  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                               const char* upload, std::size_t* upload_size, void** context) {
    auto& self = *static_cast<State*>(cls);
    auto* exchange = static_cast<ServerExchange*>(*context);
    if (!exchange) *context = exchange = static_cast<ServerExchange*>(on_uri(nullptr, "", connection));
    RequestReader& reader = exchange->reader;
    if (!reader.started()) {
      self.gate.enter(socket_of(connection), ConnectionGate::Phase::Body);
      if (const int refusal = reader.start(connection, method); refusal != 0) {
        exchange->dispatched = true;
        exchange->response = HttpRoutes::refuse(refusal);
        exchange->response.set_header("Connection", "close");
        return send(connection, exchange->response);
      }
      return MHD_YES;
    }
    if (*upload_size > 0) {
      reader.take(upload, *upload_size);
      *upload_size = 0;
      return MHD_YES;
    }
    if (exchange->dispatched) return send(connection, exchange->response);
    exchange->dispatched = true;
    if (const int refusal = reader.finish(); refusal != 0) {
      exchange->response = HttpRoutes::refuse(refusal);
      exchange->response.set_header("Connection", "close");
      return send(connection, exchange->response);
    }
    const int sock = socket_of(connection);
    self.gate.enter(sock, ConnectionGate::Phase::Working);
    MHD_suspend_connection(connection);
    auto work = [&self, connection, exchange, sock] {
      // A request that waited for its turn may have been given up (the library closes such a
      // connection once resumed): making a large answer for no one would only take memory.
      if (client_gone(sock))
        exchange->response = HttpRoutes::refuse(400);
      else
        exchange->response = self.routes.answer(exchange->reader.request());
      self.hold(*exchange);
      self.gate.enter(sock, ConnectionGate::Phase::Answering);
      MHD_resume_connection(connection);
    };
    if (HttpRoutes::carries_files(reader.request()))
      self.upload_workers.spawn(std::move(work));
    else if (HttpRoutes::is_sign_in(reader.request()))
      self.login_workers.spawn(std::move(work));
    else
      self.workers.spawn(reader.request().remote_addr, std::move(work));
    return MHD_YES;
  }

  // Charges an answer held in memory to its client's part of the budget, or refuses it.
  void hold(ServerExchange& exchange) {
    HttpResponse& res = exchange.response;
    if (res.file >= 0 || res.drop) return;  // a file is sent from disk
    if (answers.take(exchange.reader.request().remote_addr, res.body.size()))
      exchange.held = res.body.size();
    else
      res = answers_busy();
  }

  static void on_completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    auto& self = *static_cast<State*>(cls);
    auto* exchange = static_cast<ServerExchange*>(*context);
    if (exchange && exchange->held > 0) self.answers.release(exchange->reader.request().remote_addr, exchange->held);
    delete exchange;  // NOLINT(cppcoreguidelines-owning-memory): made in on_uri
    *context = nullptr;
    self.gate.enter(socket_of(connection), ConnectionGate::Phase::Waiting);
  }

  static void on_connection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) static_cast<State*>(cls)->gate.release(socket_of(connection));
  }

  void refuse(int sock) {
    static const std::string body =
        R"({"data":null,"error":{"status":503,"name":"ServiceUnavailableError","message":"Too many open connections"}})";
    static const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\nRetry-After: 1\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // A new socket's send buffer takes the whole answer at once.
    if (::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0) {
      ::close(sock);
      return;
    }
    ::shutdown(sock, SHUT_WR);
    refused.push_back({sock, Clock::now() + milliseconds(1600)});
  }

  // Accepts what is waiting; false when the process is out of descriptors (the next sweep frees some).
  bool accept_all() {
    for (;;) {
      sockaddr_storage peer{};
      socklen_t len = sizeof peer;
      const int sock = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (sock < 0) return errno != EMFILE && errno != ENFILE;
      const std::string address = address_of(reinterpret_cast<const sockaddr*>(&peer));
      if (!gate.admit(address, sock)) {
        refuse(sock);
        continue;
      }
      const int send_buffer = kSendBufferBytes, on = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
      ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      if (MHD_add_connection(daemon, sock, reinterpret_cast<const sockaddr*>(&peer), len) != MHD_YES)
        gate.release(sock);  // the library has closed it
    }
  }

  void drain_refused(Clock::time_point now) {
    std::erase_if(refused, [now](const RefusedConnection& r) {
      char sink[4096];
      ssize_t got;
      while ((got = ::recv(r.sock, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
      }
      const bool ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || now >= r.until;
      if (ended) ::close(r.sock);
      return ended;
    });
  }
};

EventServer::EventServer(ConnectionLimits limits, const HttpRoutes& routes)
    : state_(std::make_unique<State>(limits, routes)) {}

EventServer::~EventServer() {
  if (state_->daemon) MHD_stop_daemon(state_->daemon);
  if (state_->listener >= 0) ::close(state_->listener);
}

int EventServer::bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int sock = -1;
  for (addrinfo* a = found; a && sock < 0; a = a->ai_next) {
    sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (sock < 0) continue;
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(sock, a->ai_addr, a->ai_addrlen) != 0 || ::listen(sock, state_->limits.listen_backlog) != 0) {
      ::close(sock);
      sock = -1;
    }
  }
  ::freeaddrinfo(found);
  if (sock < 0) return -1;
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &len);
  state_->listener = sock;
  const auto& b = reinterpret_cast<const sockaddr&>(bound);
  return ntohs(b.sa_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                       : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

bool EventServer::run() {
  State& s = *state_;
  if (s.listener < 0) return false;
  // The gate holds the caps; the library's own connection cap only stands behind it, with room
  // for the connections the gate has let go that the library has not closed yet.
  const auto most = static_cast<unsigned>(s.limits.most_open * 2 + 64);
  s.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC, 0, nullptr,
      nullptr, &State::on_request, &s, MHD_OPTION_URI_LOG_CALLBACK, &State::on_uri, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, &State::on_completed, &s, MHD_OPTION_NOTIFY_CONNECTION, &State::on_connection, &s,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_CONNECTION_LIMIT, most,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_END);
  if (!s.daemon) return false;
  bool starved = false;
  for (;;) {
    // Out of descriptors, the waiting connections stay queued until a sweep has ended some.
    std::vector<pollfd> watched{{starved ? -1 : s.listener, POLLIN, 0}};
    for (const auto& r : s.refused) watched.push_back({r.sock, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), static_cast<int>(kSweep.count())) < 0 && errno != EINTR) return false;
    starved = (watched[0].revents & POLLIN) != 0 && !s.accept_all();
    const auto now = Clock::now();
    s.drain_refused(now);
    s.gate.cut_overdue(now);
    // The allocator keeps what large answers and their making let go; its free pages go back to
    // the system from a worker once large answers have stopped coming and going (a trim holds up
    // every allocation while it walks the heap).
    if (s.answers.trim_due(now)) s.workers.spawn({}, [] { malloc_trim(0); });
  }
}

}  // namespace content
