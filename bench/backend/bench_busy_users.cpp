// What one signed-in user, or one client behind a shared address, leaves the
// others while it keeps the service busy:
// - 40 uploads at once of a 4096x4096 16-bit PNG from one user: the slowest of
//   the plain reads another address sends meanwhile (each given up at 20 s);
// - a stored database holding 50,000 face records of one user, who alternates
//   a face-record write and a face sign-in: p95 and slowest of the plain reads
//   another address sends meanwhile;
// - 21 wrong passwords from one address, then a guess each time its wait ends:
//   how many of 30 password and 30 face sign-ins of other users behind that
//   address pass;
// - 15 guesses at one user's password in a minute, each from a new address:
//   how many of the user's 20 sign-ins from their own kiosk pass (between the
//   guesses, and a second apart after them), and how many guesses were checked.
// The minute passes on the service's test clock.
//
// bench_busy_users [BASELINE_BINARY]: with another build of the service (the
// main branch's, say), each figure is printed beside that build's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "image_fixtures.hpp"
#include "service_process.hpp"

using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

double percentile(std::vector<double> ms, double q) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
}

double since_ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Answer {
  int status = 0;
  int retry_after = 0;
};

// One request from a chosen loopback address, on a connection of its own.
Answer send_from(const std::string& from, int port, const std::string& method, const std::string& path,
                 const std::string& body, int timeout_seconds = 20) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return {};
  timeval limit{timeout_seconds, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in local{}, remote{};
  local.sin_family = remote.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  std::string answer;
  if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
    const std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t got;
      while ((got = ::recv(sock, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(sock);
  Answer a;
  if (answer.size() < 12) return a;
  a.status = std::stoi(answer.substr(9, 3));
  if (auto at = answer.find("\r\nRetry-After: "); at != std::string::npos)
    a.retry_after = std::stoi(answer.substr(at + 15));
  return a;
}

Answer password_from(const std::string& from, int port, const std::string& name, const std::string& secret) {
  return send_from(from, port, "POST", "/api/auth/local",
                   kiosk::Json{{"identifier", name}, {"password", secret}}.dump());
}

void advance(const ServiceProcess& service, int seconds) {
  auto c = service.client();
  (void)c.Post("/__test/clock", kiosk::Json{{"advanceSeconds", seconds}}.dump(), "application/json");
}

// Plain reads from another address, one after another, until told to stop.
class Reader {
 public:
  explicit Reader(int port)
      : thread_([this, port] {
          while (!stop_) {
            const auto start = Clock::now();
            const Answer a = send_from("127.0.0.2", port, "GET", "/api/kits/1", "");
            const double ms = since_ms(start);
            std::lock_guard lock(mutex_);
            ms_.push_back(a.status == 200 ? ms : 20000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  std::vector<double> stop() {
    stop_ = true;
    thread_.join();
    return ms_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> ms_;
  std::thread thread_;
};

struct Figures {
  double upload_read_slowest = 0;
  double face_read_p95 = 0, face_read_slowest = 0;
  int shared_passwords = 0, shared_faces = 0;
  int own_kiosk = 0, guesses_checked = 0, own_kiosk_after = 0;
};

void uploads(const std::string& binary, Figures& f) {
  ServiceProcess service({"--seed", "test"}, {}, {}, binary);
  if (!service.ready()) return;
  const std::string token = service.login("estoque", "estoque-senha");
  const std::string png = content_test::deep_png();
  std::vector<std::thread> burst;
  for (int n = 0; n < 40; ++n)
    burst.emplace_back([&] {
      auto c = service.client();
      c.set_read_timeout(300);
      (void)c.Post("/api/kits", ServiceProcess::bearer(token),
                   httplib::MultipartFormDataItems{{"files.photo", png, "funda.png", "image/png"},
                                                   {"data", R"({"name":"Funda"})", "", ""}});
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Reader reader(service.port());
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const auto ms = reader.stop();
  f.upload_read_slowest = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  service.stop();  // the burst's connections end with it
  for (auto& t : burst) t.join();
}

void faces(const std::string& binary, Figures& f) {
  std::filesystem::path dir;
  {
    ServiceProcess first({"--seed", "test"}, {}, {}, binary);
    if (!first.ready()) return;
    dir = std::filesystem::temp_directory_path() / ("bench-faces-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    first.stop();
    std::filesystem::copy(first.dir(), dir, std::filesystem::copy_options::recursive);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open((dir / "content.db").c_str(), &db) != SQLITE_OK) return;
  std::string descriptor = "[";
  for (int i = 0; i < 128; ++i) descriptor += (i ? ",0." : "0.") + std::to_string(100 + i % 50);
  descriptor += "]";
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO user_medias (user_id, descriptor, createdAt, updatedAt) VALUES "
                     "(3, ?, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
                     -1, &insert, nullptr);
  for (int n = 0; n < 50000; ++n) {
    sqlite3_bind_text(insert, 1, descriptor.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  {
    ServiceProcess service({}, {}, dir, binary);
    if (!service.ready()) return;
    const auto rosto = ServiceProcess::bearer(service.login("rosto", "rosto-senha"));
    const kiosk::Json sign_in = {{"descriptor", std::vector<double>(128, 0.1)}, {"location", 3}};
    Reader reader(service.port());
    for (int round = 0; round < 10; ++round) {
      (void)service.send_json("PUT", "/api/user-medias/1",
                              {{"data", {{"descriptor", std::vector<double>(128, 0.1 + 0.001 * round)}}}}, rosto);
      (void)send_from("127.0.0.3", service.port(), "POST", "/api/face-auth", sign_in.dump(), 60);
    }
    const auto ms = reader.stop();
    f.face_read_p95 = percentile(ms, 0.95);
    f.face_read_slowest = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  }
  std::filesystem::remove_all(dir);
}

void sign_ins(const std::string& binary, Figures& f) {
  ServiceProcess service({"--seed", "test", "--test-hooks"}, {}, {}, binary);
  if (!service.ready()) return;
  const int port = service.port();
  // (a) A shared address: 21 wrong logins, then one each time the wait ends.
  const std::string nat = "127.0.0.7";
  for (int n = 1; n <= 21; ++n) (void)password_from(nat, port, "intruso" + std::to_string(n), "x");
  const std::string rosto = kiosk::Json{{"descriptor", std::vector<double>(128, 0.1)}, {"location", 3}}.dump();
  for (int round = 0; round < 30; ++round) {
    const Answer guess = password_from(nat, port, "intruso1", "x");
    if (guess.status == 429) {
      advance(service, guess.retry_after);
      (void)password_from(nat, port, "intruso1", "x");
    }
    f.shared_passwords += password_from(nat, port, "estoque", "estoque-senha").status == 200;
    f.shared_faces += send_from(nat, port, "POST", "/api/face-auth", rosto).status == 200;
  }
  service.reset();
  // (b) Guesses from new addresses at a user who signs in at their own kiosk.
  const std::string own = "127.0.0.5";
  (void)password_from(own, port, "sala", "sala-senha");
  for (int round = 0; round < 20; ++round) {
    if (round < 15)
      f.guesses_checked += password_from("127.0.1." + std::to_string(round + 1), port, "sala", "guess").status == 400;
    f.own_kiosk += password_from(own, port, "sala", "sala-senha").status == 200;
    advance(service, 3);
  }
  // The same minute of guesses first, then the user's tries a second apart.
  service.reset();
  (void)password_from(own, port, "sala", "sala-senha");
  for (int round = 0; round < 15; ++round) {
    (void)password_from("127.0.1." + std::to_string(round + 1), port, "sala", "guess");
    advance(service, 4);
  }
  for (int round = 0; round < 20; ++round) {
    f.own_kiosk_after += password_from(own, port, "sala", "sala-senha").status == 200;
    advance(service, 1);
  }
}

Figures measure(const std::string& binary = CONTENT_SERVICE_BINARY) {
  Figures f;
  uploads(binary, f);
  faces(binary, f);
  sign_ins(binary, f);
  std::printf("slowest read during a 40-upload burst: %.0f ms\n", f.upload_read_slowest);
  std::printf("reads beside face writes and sign-ins over 50,000 face records: p95 %.1f ms, slowest %.1f ms\n",
              f.face_read_p95, f.face_read_slowest);
  std::printf("sign-ins behind a guessing address: %d of 30 passwords, %d of 30 faces\n", f.shared_passwords,
              f.shared_faces);
  std::printf("own-kiosk sign-ins during guesses from many addresses: %d of 20; guesses checked: %d of 15\n",
              f.own_kiosk, f.guesses_checked);
  std::printf("own-kiosk sign-ins after a minute of guesses from many addresses: %d of 20\n", f.own_kiosk_after);
  return f;
}

void compare(const char* what, double value, const char* unit, double baseline) {
  std::printf("sheet|backend busy users, this build against the baseline: %s|%.1f|%s|baseline build|%.1f\n", what,
              value, unit, baseline);
}

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 1;
  const Figures mine = measure();
  if (argc < 2) return 0;
  std::printf("--- the same against the baseline %s\n", argv[1]);
  const Figures base = measure(argv[1]);
  compare("slowest read during a 40-upload burst", mine.upload_read_slowest, "ms", base.upload_read_slowest);
  compare("p95 read beside face writes and sign-ins", mine.face_read_p95, "ms", base.face_read_p95);
  compare("slowest read beside face writes and sign-ins", mine.face_read_slowest, "ms", base.face_read_slowest);
  compare("password sign-ins of 30 behind a guessing address", mine.shared_passwords, "", base.shared_passwords);
  compare("face sign-ins of 30 behind a guessing address", mine.shared_faces, "", base.shared_faces);
  compare("own-kiosk sign-ins of 20 during guesses", mine.own_kiosk, "", base.own_kiosk);
  compare("guesses of 15 checked", mine.guesses_checked, "", base.guesses_checked);
  compare("own-kiosk sign-ins of 20 after a minute of guesses", mine.own_kiosk_after, "", base.own_kiosk_after);
  return 0;
}
