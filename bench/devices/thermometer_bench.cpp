// Time per get_thermometer_data call on a logger file of 100,000 lines: the
// cost the window pays on its main thread once a minute. The reference is one
// plain read of the whole file, what reading it from its start would cost at
// the least; the call reads from the end, so the ratio falls as the file grows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices/thermometer.hpp"

namespace fs = std::filesystem;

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

  auto first = kiosk::get_thermometer_data(dir.string());
  if (!first) {
    std::fprintf(stderr, "thermometer bench: %s\n", first.error().c_str());
    fs::remove_all(dir);
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) (void)kiosk::get_thermometer_data(dir.string());
  auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  // The reference: the whole file read once through an 8 KiB buffer.
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) {
    std::ifstream in(dir / "1.csv", std::ios::binary);
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    }
  }
  auto floor = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  std::printf("get_thermometer_data: %d lines (%.1f MiB), %.2f ms per call over %d calls (%.0f lines/ms)\n", lines,
              size / 1048576.0, elapsed / calls, calls, lines / (elapsed / calls));
  std::printf("  reading the whole file: %.2f ms per pass; a call takes %.3fx that\n", floor / calls, elapsed / floor);
  std::printf("sheet|get_thermometer_data, %d lines|%.2f|ms|bare read of the whole file|%.2f\n", lines, elapsed / calls,
              floor / calls);
  fs::remove_all(dir);
  return 0;
}
