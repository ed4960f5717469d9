// Heavy reads from one client address beside plain reads from another: the
// plain reads' p95 while 40 history pages of about 26 MB are read at once, and
// while 20 reads of 20 case-blind conditions over 400 kits with 64 KB texts
// run; then the service's resident memory while 120 clients read such a page
// at 30 KB/s (its most, and how many were answered 200), and a minute after
// they have gone, beside its memory before.
//
// bench_heavy_reads [BASELINE_BINARY]: with another build of the service (the
// main branch's, say), the same runs against it too, each figure beside it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "loopback_connect.hpp"
#include "process_status.hpp"
#include "service_process.hpp"

using content_bench::status_figure;
using content_test::connect_from;
using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kHeavyAddress = "127.0.0.50";
const std::string kPlainAddress = "127.0.0.60";
const std::string kHistoryPage =
    "/api/kit-logs?populate=kit,kitLogType,user&filters[kit][id][$eq]=1&sort[0]=createdAt:desc"
    "&pagination[pageSize]=100";

double percentile(std::vector<double> ms, double q) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
}

double resident_mib(pid_t pid) {
  return static_cast<double>(status_figure(pid, "VmRSS")) / 1024.0;
}

std::string request(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
         "\r\nConnection: close\r\n\r\n";
}

// One GET from an address, read to the end: its status (0 when it failed).
int get_from(const std::string& from, int port, const std::string& target) {
  const int fd = connect_from(from, port);
  if (fd < 0) return 0;
  const std::string req = request(target);
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string head;
  char chunk[65536];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 120000) > 0) {
    const auto got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    if (head.size() < 16) head.append(chunk, static_cast<std::size_t>(std::min<ssize_t>(got, 16)));
  }
  ::close(fd);
  return head.starts_with("HTTP/1.1 ") ? std::atoi(head.c_str() + 9) : 0;
}

struct PlainReads {
  std::vector<double> ms;
  int failures = 0;
};

// Plain reads from another address, one started every 50 ms (each on a connection of its own,
// so that one held up does not hide the next), for as long as `heavy` runs.
PlainReads plain_reads_during(int port, const std::function<void()>& heavy) {
  std::atomic<bool> done{false};
  PlainReads plain;
  std::mutex mutex;
  std::thread launcher([&] {
    std::vector<std::thread> reads;
    while (!done) {
      reads.emplace_back([&] {
        const auto start = Clock::now();
        const int status = get_from(kPlainAddress, port, "/api/kits/1");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard lock(mutex);
        plain.ms.push_back(ms);
        if (status != 200) ++plain.failures;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few kiosks' pace
    }
    for (auto& t : reads) t.join();
  });
  heavy();
  done = true;
  launcher.join();
  return plain;
}

struct Figures {
  double idle = 0, calm_p50 = 0;
  double history_p95 = 0, history_peak = 0, containsi_p95 = 0;
  double slow_peak = 0, slow_after = 0;
  int slow_answered = 0, slow_refused = 0, failures = 0;
  int heavy_not_ok = 0;
};

void fill(const ServiceProcess& service, const std::string& token) {
  auto c = service.client();
  const auto user = ServiceProcess::bearer(token);
  // Entries at their largest: oldData and newData together just under the limit.
  const std::string note(130000, 'n');
  for (int i = 0; i < 100; ++i) {
    const kiosk::Json entry = {{"data",
                                {{"kit", 1},
                                 {"kitLogType", 2},
                                 {"user", 1},
                                 {"oldData", {{"description", note}}},
                                 {"newData", {{"description", note + std::to_string(i)}}}}}};
    auto res = c.Post("/api/kit-logs", user, entry.dump(), "application/json");
    if (!res || res->status != 200) std::fprintf(stderr, "entry %d: %s\n", i, res ? res->body.c_str() : "no answer");
  }
  const std::string text = std::string(64 * 1024 - 8, 'a') + "Ultimo";
  for (int i = 0; i < 400; ++i) {
    const kiosk::Json kit = {{"data", {{"name", "Longo " + std::to_string(i)}, {"description", text}}}};
    auto res = c.Post("/api/kits", user, kit.dump(), "application/json");
    if (!res || res->status != 200) std::fprintf(stderr, "kit %d: %s\n", i, res ? res->body.c_str() : "no answer");
  }
}

// `count` reads of `target` at once from the heavy address; the service's most memory meanwhile.
double heavy_reads(const ServiceProcess& service, int count, const std::string& target, std::atomic<int>& not_ok) {
  std::atomic<int> left{count};
  std::vector<std::thread> readers;
  for (int n = 0; n < count; ++n)
    readers.emplace_back([&] {
      if (get_from(kHeavyAddress, service.port(), target) != 200) ++not_ok;
      --left;
    });
  double peak = 0;
  while (left > 0) {
    peak = std::max(peak, resident_mib(service.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // between looks at the memory
  }
  for (auto& t : readers) t.join();
  return peak;
}

// 120 clients that read the history page at 30 KB/s for 40 s, then go.
void slow_readers(const ServiceProcess& service, Figures& figures) {
  struct Reader {
    int fd;
    std::string head;
  };
  std::vector<Reader> readers;
  const std::string req = request(kHistoryPage);
  for (int n = 0; n < 120; ++n) {
    const int fd = connect_from("127.0.0.52", service.port(), 4096);
    if (fd < 0) continue;
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    readers.push_back({fd, {}});
  }
  const auto until = Clock::now() + std::chrono::seconds(40);
  while (Clock::now() < until) {
    for (auto& r : readers) {
      char chunk[3000];
      const auto got = ::recv(r.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0 && r.head.size() < 16) r.head.append(chunk, static_cast<std::size_t>(std::min<ssize_t>(got, 16)));
    }
    figures.slow_peak = std::max(figures.slow_peak, resident_mib(service.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 3,000 bytes per 100 ms each
  }
  for (const auto& r : readers) {
    if (r.head.starts_with("HTTP/1.1 200")) ++figures.slow_answered;
    if (r.head.starts_with("HTTP/1.1 503")) ++figures.slow_refused;
    ::close(r.fd);
  }
  std::this_thread::sleep_for(std::chrono::seconds(60));  // the minute after they have gone
  figures.slow_after = resident_mib(service.pid());
}

Figures measure(const std::string& binary = CONTENT_SERVICE_BINARY) {
  Figures figures;
  ServiceProcess service({"--seed", "test"}, {}, {}, binary);
  if (!service.ready()) {
    std::fprintf(stderr, "service did not start: %s\n", service.start().output.c_str());
    figures.failures = 1;
    return figures;
  }
  fill(service, service.login("estoque", "estoque-senha"));
  std::atomic<int> not_ok{0};
  std::this_thread::sleep_for(std::chrono::seconds(2));  // settled after the writes
  figures.idle = resident_mib(service.pid());

  const PlainReads calm =
      plain_reads_during(service.port(), [] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
  figures.calm_p50 = percentile(calm.ms, 0.5);
  const PlainReads history = plain_reads_during(
      service.port(), [&] { figures.history_peak = heavy_reads(service, 40, kHistoryPage, not_ok); });
  std::string containsi = "/api/kits?pagination[pageSize]=1";
  for (int i = 0; i < 20; ++i)
    containsi += "&filters[$and][" + std::to_string(i) + "][description][$containsi]=" + (i % 2 ? "ULTIMO" : "ltimo");
  const PlainReads folded = plain_reads_during(service.port(), [&] { heavy_reads(service, 20, containsi, not_ok); });
  figures.history_p95 = percentile(history.ms, 0.95);
  figures.containsi_p95 = percentile(folded.ms, 0.95);
  figures.failures += history.failures + folded.failures;
  std::printf("plain reads during 40 history pages: p50 %.1f ms p95 %.1f ms max %.1f ms (%zu, %d failed)\n",
              percentile(history.ms, 0.5), figures.history_p95, percentile(history.ms, 1), history.ms.size(),
              history.failures);
  std::printf("plain reads during 20 case-blind reads: p50 %.1f ms p95 %.1f ms max %.1f ms (%zu, %d failed)\n",
              percentile(folded.ms, 0.5), figures.containsi_p95, percentile(folded.ms, 1), folded.ms.size(),
              folded.failures);

  figures.heavy_not_ok = not_ok;
  std::printf("heavy reads not answered 200: %d of 60\n", figures.heavy_not_ok);
  slow_readers(service, figures);
  std::printf("120 slow readers: %d answered 200, %d refused 503\n", figures.slow_answered, figures.slow_refused);
  std::printf(
      "sheet|backend: plain read p95 from another address during 40 history pages of 26 MB|%.1f|ms|"
      "plain read p50 alone|%.1f\n",
      figures.history_p95, figures.calm_p50);
  std::printf(
      "sheet|backend: plain read p95 from another address during 20 case-blind reads|%.1f|ms|"
      "plain read p50 alone|%.1f\n",
      figures.containsi_p95, figures.calm_p50);
  std::printf("sheet|backend: most memory during 40 history pages of 26 MB at once|%.1f|MiB|before|%.1f\n",
              figures.history_peak, figures.idle);
  std::printf("sheet|backend: most memory while 120 clients read a 26 MB page at 30 KB/s|%.1f|MiB|before|%.1f\n",
              figures.slow_peak, figures.idle);
  std::printf("sheet|backend: memory a minute after the 120 slow readers went|%.1f|MiB|before|%.1f\n",
              figures.slow_after, figures.idle);
  return figures;
}

void compare(const char* what, double value, const char* unit, double baseline) {
  std::printf("sheet|backend, this build against the baseline: %s|%.1f|%s|baseline build|%.1f\n", what, value, unit,
              baseline);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
  const Figures mine = measure();
  if (argc < 2) return mine.failures == 0 ? 0 : 1;
  std::printf("--- the same against the baseline %s\n", argv[1]);
  const Figures base = measure(argv[1]);
  compare("plain read p95 during 40 history pages", mine.history_p95, "ms", base.history_p95);
  compare("most memory during 40 history pages", mine.history_peak, "MiB", base.history_peak);
  compare("plain read p95 during 20 case-blind reads", mine.containsi_p95, "ms", base.containsi_p95);
  compare("most memory while 120 clients read slowly", mine.slow_peak, "MiB", base.slow_peak);
  compare("memory a minute after the slow readers went", mine.slow_after, "MiB", base.slow_after);
  compare("memory before the slow readers", mine.idle, "MiB", base.idle);
  compare("slow readers answered 200", mine.slow_answered, "readers", base.slow_answered);
  // The figures are the result; a refused heavy read is the service's choice, not a failure of the run.
  return 0;
}
