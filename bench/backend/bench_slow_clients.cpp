// 200 kiosks' mixed traffic against the content service on loopback, with and
// without 20 clients that trickle their request heads a byte at a time among
// them: p50 and p95 of the kiosks' requests in both kinds of run, alternated in one process. Also
// a wrong password for an unknown user name beside one for a known name; the
// service's memory and threads after eight passes of that traffic beside after
// the first; and its memory while 24 clients read a 20 MiB upload at 250 bytes/s
// beside after one client read it at once.
//
// bench_slow_clients [BASELINE_BINARY]: with another build of the service
// (the main branch's, say), the same traffic runs against it too, and each
// figure is printed beside that build's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "process_status.hpp"
#include "service_process.hpp"

using content_bench::status_figure;
using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKiosks = 200;
constexpr int kRequestsPerKiosk = 20;
constexpr int kSlowClients = 20;
constexpr auto kThinkTime = std::chrono::milliseconds(50);  // a kiosk's pause between requests

double percentile(std::vector<double> ms, double q) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
}

struct Run {
  std::vector<double> ms;
  int failures = 0;
};

// Each kiosk keeps one connection and cycles through the reads and writes a kiosk makes.
Run kiosk_traffic(const ServiceProcess& service, const std::string& token) {
  Run run;
  std::mutex mutex;
  std::vector<std::thread> kiosks;
  for (int k = 0; k < kKiosks; ++k)
    kiosks.emplace_back([&, k] {
      auto c = service.client();
      c.set_keep_alive(true);
      const auto user = ServiceProcess::bearer(token);
      std::vector<double> mine;
      int failed = 0;
      for (int i = 0; i < kRequestsPerKiosk; ++i) {
        std::this_thread::sleep_for(kThinkTime);
        const auto start = Clock::now();
        const auto send = [&]() -> httplib::Result {
          switch ((k + i) % 5) {
            case 0:
              return c.Get("/api/kits?populate=status,location&pagination[pageSize]=10", service.key());
            case 1:
              return c.Get(
                  "/api/kit-logs?populate=kit,kitLogType,user&filters[kit][id][$eq]=1"
                  "&sort[0]=createdAt:desc&pagination[pageSize]=12",
                  service.key());
            case 2:
              return c.Get("/api/config", service.key());
            case 3: {
              const kiosk::Json entry = {{"data",
                                          {{"kit", "1"},
                                           {"kitLogType", "5"},
                                           {"user", "1"},
                                           {"newData", {{"location", {{"id", 3}}}}},
                                           {"notifyLocations", {1, 3}}}}};
              return c.Post("/api/kit-logs", user, entry.dump(), "application/json");
            }
            default:
              return c.Get("/api/users/me?populate=locations,locations.module_role", user);
          }
        };
        const httplib::Result res = send();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!res || res->status != 200) ++failed;
      }
      std::lock_guard lock(mutex);
      run.ms.insert(run.ms.end(), mine.begin(), mine.end());
      run.failures += failed;
    });
  for (auto& t : kiosks) t.join();
  return run;
}

// A client that sends a request head a byte every 100 ms, and starts again whenever it is cut.
void trickle(int port, const std::atomic<bool>& stop) {
  while (!stop) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      const std::string head = "GET /api/kits HTTP/1.1\r\nHost: kiosk\r\nX-Slow: ";
      bool alive = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
      while (alive && !stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        alive = ::send(fd, "a", 1, MSG_NOSIGNAL) > 0;
      }
    }
    ::close(fd);
  }
}

void report(const char* what, const Run& run) {
  std::printf("%-36s p50 %7.2f ms  p95 %7.2f ms  (%zu requests, %d failed)\n", what, percentile(run.ms, 0.5),
              percentile(run.ms, 0.95), run.ms.size(), run.failures);
}

double timed_login(const ServiceProcess& service, const std::string& name, const std::string& password) {
  auto c = service.client();
  const auto start = Clock::now();
  c.Post("/api/auth/local", service.key(), kiosk::Json{{"identifier", name}, {"password", password}}.dump(),
         "application/json");
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double resident_mib(pid_t pid) {
  return static_cast<double>(status_figure(pid, "VmRSS")) / 1024.0;
}

struct Figures {
  double p50_calm = 0, p95_calm = 0, p50_busy = 0, p95_busy = 0;
  double memory_first = 0, memory_last = 0, memory_slow_readers = 0, memory_fast_read = 0;
  long threads = 0;
  int failures = 0;
};

// Memory while 24 clients read an upload of 20 MiB at 250 bytes/s, after 5 s, and after one fast read of it.
void slow_readers(const ServiceProcess& service, const std::string& token, Figures& figures) {
  auto c = service.client();
  const std::string bytes(20 * 1024 * 1024, 'm');
  auto stored = c.Post("/api/kits?populate=photo", ServiceProcess::bearer(token),
                       httplib::MultipartFormDataItems{{"files.photo", bytes, "manual.bin", "application/octet-stream"},
                                                       {"data", R"({"name":"Manual"})", "", ""}});
  if (!stored || stored->status != 200) {
    ++figures.failures;
    return;
  }
  const std::string url = kiosk::Json::parse(stored->body)["data"]["photo"]["url"];
  c.Get(url);
  const double fast = resident_mib(service.pid());
  std::vector<int> readers;
  for (int n = 0; n < 24; ++n) {
    const int fd = content_test::connect_with_window(service.port(), 4096);
    const std::string request = "GET " + url + " HTTP/1.1\r\nHost: kiosk\r\nConnection: close\r\n\r\n";
    if (fd < 0) continue;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    readers.push_back(fd);
  }
  for (int tick = 0; tick < 20; ++tick) {
    char chunk[64];
    for (int fd : readers) ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // 64 bytes per 250 ms
  }
  const double slow = resident_mib(service.pid());
  for (int fd : readers) ::close(fd);
  std::printf(
      "sheet|backend: memory while 24 clients read a 20 MiB upload at 250 B/s|%.1f|MiB|after one fast read|%.1f\n",
      slow, fast);
  figures.memory_slow_readers = slow;
  figures.memory_fast_read = fast;
}

Figures measure(const std::string& binary = CONTENT_SERVICE_BINARY) {
  Figures figures;
  ServiceProcess service({"--seed", "test"}, {}, {}, binary);
  if (!service.ready()) {
    std::fprintf(stderr, "service did not start: %s\n", service.start().output.c_str());
    figures.failures = 1;
    return figures;
  }
  const std::string token = service.login("estoque", "estoque-senha");

  // Alternate runs with and without the slow clients, so that warming up and the machine's other work weigh on both.
  Run calm, busy;
  const auto add = [](Run& into, const Run& run) {
    into.ms.insert(into.ms.end(), run.ms.begin(), run.ms.end());
    into.failures += run.failures;
  };
  for (int round = 0; round < 2; ++round) {
    add(calm, kiosk_traffic(service, token));
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int s = 0; s < kSlowClients; ++s) slow.emplace_back(trickle, service.port(), std::cref(stop));
    add(busy, kiosk_traffic(service, token));
    stop = true;
    for (auto& t : slow) t.join();
  }

  figures.p50_calm = percentile(calm.ms, 0.5);
  figures.p95_calm = percentile(calm.ms, 0.95);
  figures.p50_busy = percentile(busy.ms, 0.5);
  figures.p95_busy = percentile(busy.ms, 0.95);
  report("kiosks alone", calm);
  report("kiosks among 20 slow clients", busy);
  std::printf("sheet|backend: %d kiosks among %d slow clients, p95|%.2f|ms|without slow clients|%.2f\n", kKiosks,
              kSlowClients, percentile(busy.ms, 0.95), percentile(calm.ms, 0.95));
  std::printf("sheet|backend: %d kiosks among %d slow clients, p50|%.2f|ms|without slow clients|%.2f\n", kKiosks,
              kSlowClients, percentile(busy.ms, 0.5), percentile(calm.ms, 0.5));

  // A success between the known name's failures keeps its count from slowing it.
  std::vector<double> known, unknown;
  for (int i = 0; i < 10; ++i) {
    known.push_back(timed_login(service, "estoque", "wrong"));
    service.login("estoque", "estoque-senha");
    unknown.push_back(timed_login(service, "nobody-" + std::to_string(i), "wrong"));
  }
  std::printf("sheet|backend: wrong password, unknown user name, p50|%.2f|ms|known user name|%.2f\n",
              percentile(unknown, 0.5), percentile(known, 0.5));

  // Memory that stays flat across passes of the same traffic holds no per-pass growth.
  double first = 0;
  for (int pass = 1; pass <= 8; ++pass) {
    add(calm, kiosk_traffic(service, token));
    if (pass == 1) first = resident_mib(service.pid());
  }
  figures.memory_first = first;
  figures.memory_last = resident_mib(service.pid());
  std::printf("sheet|backend: memory after 8 passes of kiosk traffic|%.1f|MiB|after the first pass|%.1f\n",
              figures.memory_last, first);
  std::printf("sheet|backend: threads after 8 passes of kiosk traffic|%ld|threads|at most kiosks at once|%d\n",
              status_figure(service.pid(), "Threads"), kKiosks);
  figures.threads = status_figure(service.pid(), "Threads");
  figures.failures = calm.failures + busy.failures;
  slow_readers(service, token, figures);
  return figures;
}

void compare(const char* what, double value, const char* unit, double baseline) {
  std::printf("sheet|backend, this build against the baseline: %s|%.2f|%s|baseline build|%.2f\n", what, value, unit,
              baseline);
}

}  // namespace

int main(int argc, char** argv) {
  const Figures mine = measure();
  if (argc < 2) return mine.failures == 0 ? 0 : 1;
  std::printf("--- the same traffic against the baseline %s\n", argv[1]);
  const Figures base = measure(argv[1]);
  compare("memory after the first pass", mine.memory_first, "MiB", base.memory_first);
  compare("memory after 8 passes", mine.memory_last, "MiB", base.memory_last);
  compare("threads after 8 passes", static_cast<double>(mine.threads), "threads", static_cast<double>(base.threads));
  compare("p50 without slow clients", mine.p50_calm, "ms", base.p50_calm);
  compare("p95 without slow clients", mine.p95_calm, "ms", base.p95_calm);
  compare("p50 among 20 slow clients", mine.p50_busy, "ms", base.p50_busy);
  compare("p95 among 20 slow clients", mine.p95_busy, "ms", base.p95_busy);
  compare("memory while 24 clients read a 20 MiB upload slowly", mine.memory_slow_readers, "MiB",
          base.memory_slow_readers);
  return mine.failures + base.failures == 0 ? 0 : 1;
}
