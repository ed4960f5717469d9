// Time per get_thermometer_data call on a logger file of 100,000 lines: the
// cost the window pays on its main thread once a minute. The reference is one
// plain read of the whole file, what reading it from its start would cost at
// the least; the call reads from the end, so the ratio falls as the file grows.
// Two more files hold one reading under 8 MiB and under 128 MiB of junk lines
// ("x"): the call searches only the last MiB for a reading, so both cost the
// same (a ratio near 1, where a search of the whole file gives 16).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices/thermometer.hpp"

namespace fs = std::filesystem;

namespace {

// Milliseconds per call of `step`, over `calls` calls.
template <class Step>
double ms_per_call(int calls, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}

// The whole file read once through an 8 KiB buffer.
void read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::stoi(argv[1]) : 100000;
  const int calls = argc > 2 ? std::stoi(argv[2]) : 20;
  const fs::path dir = fs::temp_directory_path() / ("thermo-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "1.csv", std::ios::binary);
    out << "No.,Time,Temperature,Humidity\r\n";
    for (int i = 1; i <= lines; ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%d,2026-12-15 %02d:%02d:%02d,%d,%d\u2103,%d,%d%%RH\r\n", i, (i / 3600) % 24,
                    (i / 60) % 60, i % 60, 20 + i % 5, i % 10, 40 + i % 7, i % 10);
      out << line;
    }
  }
  const auto size = fs::file_size(dir / "1.csv");
  // One reading, then MIB mebibytes of "x" lines.
  const auto write_junk = [&](const fs::path& folder, int mib) {
    fs::create_directories(folder);
    std::ofstream out(folder / "1.csv", std::ios::binary);
    out << "1,2026-12-15 10:00:00,23,5\u2103,40,1%RH\r\n";
    std::string one;
    for (int i = 0; i < 512 * 1024; ++i) one += "x\n";
    for (int i = 0; i < mib; ++i) out << one;
  };
  constexpr int small_junk = 8, large_junk = 128;
  write_junk(dir / "small", small_junk);
  write_junk(dir / "large", large_junk);

  auto first = kiosk::get_thermometer_data(dir.string());
  if (!first) {
    std::fprintf(stderr, "thermometer bench: %s\n", first.error().c_str());
    fs::remove_all(dir);
    return 1;
  }
  const double elapsed = ms_per_call(calls, [&] { (void)kiosk::get_thermometer_data(dir.string()); });
  const double floor = ms_per_call(calls, [&] { read_whole(dir / "1.csv"); });
  const auto junk_call = [&](const char* folder) {
    return ms_per_call(calls, [&] { (void)kiosk::get_thermometer_data((dir / folder).string()); });
  };
  const double small = junk_call("small");
  const double large = junk_call("large");

  std::printf("get_thermometer_data: %d lines (%.1f MiB), %.2f ms per call over %d calls (%.0f lines/ms)\n", lines,
              size / 1048576.0, elapsed, calls, lines / elapsed);
  std::printf("  reading the whole file: %.2f ms per pass; a call takes %.3fx that\n", floor, elapsed / floor);
  std::printf(
      "get_thermometer_data, one reading under junk lines: %.2f ms under %d MiB, %.2f ms under %d MiB (%.2fx)\n", small,
      small_junk, large, large_junk, large / small);
  std::printf("sheet|get_thermometer_data, %d lines|%.2f|ms|bare read of the whole file|%.2f\n", lines, elapsed, floor);
  std::printf("sheet|get_thermometer_data, %d MiB of junk after the reading|%.2f|ms|the same under %d MiB|%.2f\n",
              large_junk, large, small_junk, small);
  fs::remove_all(dir);
  return 0;
}
