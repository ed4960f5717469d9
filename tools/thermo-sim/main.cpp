// Writes CSV files like the thermometer-hygrometer logger does, so the kiosk's
// clock bar has something to read without the device.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "reading_line.hpp"

namespace fs = std::filesystem;

namespace {

const char* usage_text = "usage: thermo-sim --dir DIR [--interval SECONDS] [--count LINES] [--lines-per-file N]\n";

// Accepts only a text that is a number from start to end and not negative. A negative number is
// still written to out before the refusal, so out counts only when this returns true.
bool to_number(const char* text, double& out) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size() && out >= 0;
}

// The next file number: one past the highest the directory already holds.
std::uint64_t next_file_number(const fs::path& dir) {
  std::uint64_t highest = 0;
  bool any = false;
  std::error_code ec;
  // With the error code passed in, a directory that cannot be opened gives an empty loop, and the
  // result is 1.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".csv") continue;
    std::string stem = entry.path().stem().string();
    std::uint64_t n = 0;
    auto [end, err] = std::from_chars(stem.data(), stem.data() + stem.size(), n);
    // Names are compared as numbers, since as text "9" would sort after "10". With 9.csv, 10.csv
    // and notes.csv the highest is 10 and the result is 11.
    if (err == std::errc{} && end == stem.data() + stem.size() && (!any || n > highest)) {
      highest = n;
      any = true;
    }
  }
  return any ? highest + 1 : 1;
}

}  // namespace

// Appends one reading per interval until the count is reached, or without end when the count is 0.
// Returns 2 for bad arguments, 1 when the directory or a file cannot be written, and 0 once the
// count is done.
int main(int argc, char** argv) {
  std::string dir;
  double interval = 60, count = 0, lines_per_file = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--dir" && has_value) {
      dir = argv[++i];
      // NOLINTNEXTLINE(bugprone-branch-clone): each option steps over the value it took
    } else if (arg == "--interval" && has_value && to_number(argv[i + 1], interval)) {
      ++i;
    } else if (arg == "--count" && has_value && to_number(argv[i + 1], count)) {
      // The condition has already parsed argv[i + 1] into count. A missing or unusable value fails
      // the condition and ends in the error branch below.
      ++i;
    } else if (arg == "--lines-per-file" && has_value && to_number(argv[i + 1], lines_per_file) &&
               lines_per_file >= 1) {
      ++i;
    } else {
      std::cerr << "thermo-sim: bad argument " << arg << "\n" << usage_text;
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << usage_text;
    return 2;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the directory already exists.
  if (ec) {
    std::cerr << "thermo-sim: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }

  std::cout << "thermo-sim writing " << dir << std::endl;

  std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<double> step(-0.2, 0.2);
  double celsius = 23.5, humidity = 45.0;
  // Read once, after the directory exists; from here on the number is only counted up, so a new
  // run starts a new file.
  std::uint64_t file_number = next_file_number(dir);
  long in_file = 0, written = 0;
  for (;;) {
    fs::path file = fs::path(dir) / (std::to_string(file_number) + ".csv");
    // The file is opened and closed for each line, so a reader finds the finished line during the
    // wait, and append mode keeps the earlier ones.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (in_file == 0) out << thermo_sim::header_line << "\r\n";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    out << thermo_sim::reading_line(in_file + 1, local, celsius, humidity) << "\r\n";
    out.close();
    // Checked after the close, which flushes, so this catches a failed open, write or flush.
    if (!out) {
      std::cerr << "thermo-sim: cannot write " << file << "\n";
      return 1;
    }
    ++written;
    // The sequence number restarts with each file: at 2 lines per file, the third reading is
    // number 1 of the next file, under a new header.
    if (++in_file >= static_cast<long>(lines_per_file)) {
      ++file_number;
      in_file = 0;
    }
    // Tested before the sleep, so the program ends without waiting after its last line.
    if (count > 0 && written >= static_cast<long>(count)) return 0;
    celsius = std::clamp(celsius + step(random), 18.0, 28.0);
    // Each reading drifts from the one before: temperature by up to 0.2, humidity by up to 5 * 0.2
    // = 1.0, both held within their limits.
    humidity = std::clamp(humidity + 5 * step(random), 30.0, 70.0);
    std::this_thread::sleep_for(std::chrono::duration<double>(interval));
  }
}
