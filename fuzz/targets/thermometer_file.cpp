// The thermometer logger's CSV file, as whatever bytes the logger (or a
// half-finished write) left in it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices/thermometer.hpp"

namespace {

const std::filesystem::path& directory() {
  // Made once per process on first use; the process id in the name keeps parallel fuzzing
  // processes from overwriting each other's file.
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("kiosk-fuzz-thermo-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(directory(), ignored);
    });
    return path;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    // The inner block closes the stream, so the bytes are flushed before the reader looks in the
    // directory. Truncating drops the previous input, so a shorter one leaves no old tail behind
    // it.
    std::ofstream out(directory() / "1.csv", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)kiosk::get_thermometer_data(directory().string());
  return 0;
}
