// The reservation wizard's kit reads over a hospital's years of surgeries
// (100 kits, 3.1 and 10 years at 15 surgeries a day), both the read of every
// kit's whole history and the page's reads of only the window's surgeries; and
// the whole-history read after one surgery was written with 30,000 repeated
// kit ids. Given another build (bench_reservation_reads OTHER_BINARY), runs
// the same against it and prints each figure beside it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "datetime.hpp"
#include "service_process.hpp"
#include "sqlite_db.hpp"
#include "surgery_history.hpp"

using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReadTimeoutSeconds = 30;
const std::string kWholeHistory =
    "/api/kits?populate=photo,kitItems,kitItems.photo,surgeries&pagination[pageSize]=100&pagination[page]=1";

struct Timed {
  int status = 0;  // 0: no answer within the read time-out
  double ms = 0;
  std::size_t bytes = 0;
};

Timed timed_get(const ServiceProcess& service, const std::string& target) {
  auto c = service.client();
  c.set_read_timeout(kReadTimeoutSeconds, 0);
  const auto start = Clock::now();
  auto res = c.Get(target.c_str(), service.key());
  Timed t;
  t.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (res) {
    t.status = res->status;
    t.bytes = res->body.size();
  }
  return t;
}

void print(const char* what, const Timed& t) {
  std::printf("  %-58s status %3d  %9.1f ms  %10zu bytes\n", what, t.status, t.ms, t.bytes);
}

// The page's reads for a surgery tomorrow 10:00-12:00 UTC with 2 hours of margin: the kits, then the surgeries
// that may hold one of them then. The slowest of them.
Timed window_reads(const ServiceProcess& service) {
  const std::int64_t day = 86'400'000;
  const std::int64_t midnight = content::now_millis() / day * day;
  const std::string from = content::format_instant(midnight + day + 8 * 3'600'000);
  const std::string to = content::format_instant(midnight + day + 14 * 3'600'000);
  Timed kits = timed_get(
      service, "/api/kits?populate=photo,kitItems,kitItems.photo&pagination[pageSize]=100&pagination[page]=1");
  print("the page's kit read", kits);
  Timed surgeries =
      timed_get(service, "/api/surgeries?populate=kits&filters[startDate][$lte]=" + to +
                             "&filters[endDate][$gte]=" + from + "&pagination[pageSize]=100&pagination[page]=1");
  print("the page's read of the window's surgeries", surgeries);
  Timed one = timed_get(service,
                        "/api/surgeries/20?populate=surgeryType,medicalSpecialty,location,location.department,kits,"
                        "kits.photo");
  print("a change's surgery read", one);
  Timed slowest = kits;
  for (const Timed& t : {surgeries, one}) {
    if (slowest.status != 200) break;  // a read not answered is the figure
    if (t.status != 200 || t.ms > slowest.ms) slowest = t;
  }
  return slowest;
}

struct Figures {
  Timed repeated;                   // whole-history read after 30,000 repeated ids
  Timed whole_short, window_short;  // 3.1 years
  Timed whole_long, window_long;    // 10 years
};

Timed repeated_ids(const std::string& binary) {
  ServiceProcess service({"--seed", "test"}, {}, {}, binary);
  if (!service.ready()) return {};
  const auto token = service.login("estoque", "estoque-senha");
  kiosk::Json kits = kiosk::Json::array();
  for (int i = 0; i < 30'000; ++i) kits.push_back(1);
  auto [status, body] =
      service.send_json("PUT", "/api/surgeries/1", {{"data", {{"kits", kits}}}}, ServiceProcess::bearer(token));
  std::printf("  surgery 1 written with 30,000 repeats of kit 1: status %d, kitsCount %s\n", status,
              body["data"].contains("kitsCount") ? body["data"]["kitsCount"].dump().c_str() : "-");
  Timed t = timed_get(service, kWholeHistory);
  print("the whole-history read then", t);
  return t;
}

// 100 kits and `surgeries` surgeries in a database of their own.
std::pair<Timed, Timed> history(const std::string& binary, int surgeries) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("reservation-bench-" + std::to_string(getpid()) + "-" + std::to_string(surgeries));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::pair<Timed, Timed> out;
  {
    ServiceProcess first({}, {}, dir, binary);  // the schema
  }
  {
    auto db = content::Database::open((dir / "content.db").string());
    if (!db) return out;
    auto added = content_test::add_surgery_history(*db, {100, 5, surgeries, 15});
    if (!added) {
      std::fprintf(stderr, "cannot fill the database: %s\n", added.error().c_str());
      return out;
    }
  }
  ServiceProcess service({}, {}, dir, binary);
  if (service.ready()) {
    std::printf(" %d surgeries over 100 kits:\n", surgeries);
    out.first = timed_get(service, kWholeHistory);
    print("every kit's whole history (the earlier kit read)", out.first);
    out.second = window_reads(service);
  }
  service.stop();
  std::filesystem::remove_all(dir);
  return out;
}

Figures measure(const std::string& binary) {
  Figures f;
  f.repeated = repeated_ids(binary);
  std::tie(f.whole_short, f.window_short) = history(binary, 17'000);
  std::tie(f.whole_long, f.window_long) = history(binary, 55'000);
  return f;
}

// A read that answered no 200 within the time-out counts as the time-out.
double shown(const Timed& t) {
  return t.status == 200 ? t.ms : kReadTimeoutSeconds * 1000.0;
}

void sheet(const char* what, const Timed& value, const char* reference, const Timed& base) {
  std::printf("sheet|backend: %s (status %d)|%.1f|ms|%s (status %d)|%.1f\n", what, value.status, shown(value),
              reference, base.status, shown(base));
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("--- this build\n");
  const Figures mine = measure(CONTENT_SERVICE_BINARY);
  sheet("reservation reads, 10 years of surgeries, slowest", mine.window_long, "every kit's whole history, same build",
        mine.whole_long);
  sheet("reservation reads, 3.1 years of surgeries, slowest", mine.window_short,
        "every kit's whole history, same build", mine.whole_short);
  if (argc < 2) return 0;
  std::printf("--- the same against the baseline %s\n", argv[1]);
  const Figures base = measure(argv[1]);
  sheet("whole-history kit read after 30,000 repeated kit ids", mine.repeated, "baseline build", base.repeated);
  sheet("whole-history kit read, 3.1 years of surgeries", mine.whole_short, "baseline build", base.whole_short);
  sheet("reservation reads, 10 years of surgeries, slowest", mine.window_long, "whole-history kit read, baseline build",
        base.whole_long);
  return 0;
}
