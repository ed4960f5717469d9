/*
 * Runs the service as a child process and talks to it over HTTP on the loopback address. The
 * constructor forks, starts the binary and reads its output until the ready line gives the port,
 * or gathers the output and exit status when none comes. The request helpers reach that port
 * through client(), so they are of use only between a good start and stop(). They parse replies
 * with reply_json and give status 0 and null when no answer came. The destructor stops the child,
 * then removes the directory if it was made here.
 */
#include "service_process.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "json_input.hpp"

namespace content_test {

// The receive buffer is set before connect, since the window is first announced during the
// handshake. The caller owns the returned descriptor and must close it; a failed socket or connect
// gives -1.
int connect_with_window(int port, int window) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  ::close(fd);
  return -1;
}

// Reads with the content library's JSON input parser. Text it refuses becomes a discarded value,
// which is neither object nor array, so a caller's type check catches it.
kiosk::Json reply_json(const std::string& body) {
  auto parsed = content::parse_json_input(body);
  return parsed ? std::move(*parsed) : kiosk::Json(kiosk::Json::value_t::discarded);
}

ServiceProcess::ServiceProcess(std::vector<std::string> extra, std::map<std::string, std::string> env,
                               std::filesystem::path dir, std::string binary) {
  if (dir.empty()) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("content-test-" + std::to_string(rd()) + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    own_dir_ = true;
  } else {
    dir_ = dir;
  }
  // Looks for presence, not content: an empty value given by a test is kept and makes the child
  // unset the variable.
  if (!env.count("CONTENT_SERVICE_KEY")) env["CONTENT_SERVICE_KEY"] = kServiceKey;
  if (!env.count("CONTENT_JWT_SECRET")) env["CONTENT_JWT_SECRET"] = kJwtSecret;

  std::vector<std::string> args = {
      std::move(binary),        "--port", "0", "--db", (dir_ / "content.db").string(), "--media-dir",
      (dir_ / "media").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    for (const auto& [k, v] : env) {
      if (v.empty())
        unsetenv(k.c_str());
      else
        setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips the exit handlers and output buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held the write end, read would never report the end of the child's output.
  close(out[1]);
  // Wait for the one ready line (or the end of the process).
  std::string buffer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char chunk[512];
    auto n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
    // Output may arrive in pieces, so the newline is awaited too: a port read as 431 could still
    // continue as 43127.
    auto at = buffer.find("listening on http://127.0.0.1:");
    if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
      port_ = std::atoi(buffer.c_str() + at + std::string("listening on http://127.0.0.1:").size());
      break;
    }
  }
  start_.output = buffer;
  // No port means that the child ended early or ran out of time. One that had already exited keeps
  // its own status, since it has not been waited for yet; one ended by a signal gives -1.
  if (port_ == 0) {
    int status = 0;
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    start_.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Collect what was still written.
    char chunk[512];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) start_.output.append(chunk, static_cast<std::size_t>(n));
    pid_ = -1;
  }
  close(out[0]);
}

void ServiceProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  port_ = 0;
}

ServiceProcess::~ServiceProcess() {
  stop();
  if (own_dir_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

httplib::Client ServiceProcess::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(60, 0);
  c.set_url_encode(false);
  c.set_tcp_nodelay(true);  // tests send exactly the spelling under test
  return c;
}

std::string ServiceProcess::login(const std::string& identifier, const std::string& password) const {
  auto [status, body] =
      send_json("POST", "/api/auth/local", {{"identifier", identifier}, {"password", password}}, key());
  if (status != 200) return {};
  return body.value("jwt", "");
}

std::pair<int, kiosk::Json> ServiceProcess::get(const std::string& path) const {
  auto c = client();
  auto res = c.Get(path.c_str(), key());
  if (!res) return {0, nullptr};
  return {res->status, reply_json(res->body)};
}

// Methods other than POST, PUT and DELETE are sent as GET, and neither DELETE nor GET sends the
// body.
std::pair<int, kiosk::Json> ServiceProcess::send_json(const std::string& method, const std::string& path,
                                                      const kiosk::Json& body, const httplib::Headers& headers) const {
  auto c = client();
  std::string text = body.dump();
  httplib::Result res = method == "POST"     ? c.Post(path.c_str(), headers, text, "application/json")
                        : method == "PUT"    ? c.Put(path.c_str(), headers, text, "application/json")
                        : method == "DELETE" ? c.Delete(path.c_str(), headers)
                                             : c.Get(path.c_str(), headers);
  if (!res) return {0, nullptr};
  return {res->status, reply_json(res->body)};
}

void ServiceProcess::reset() const {
  auto c = client();
  c.Post("/__test/reset");
}

std::vector<std::int64_t> ids_of(const kiosk::Json& list) {
  std::vector<std::int64_t> out;
  if (!list.is_array()) return out;
  for (const auto& r : list) out.push_back(r.value("id", std::int64_t{-1}));
  return out;
}

}  // namespace content_test
