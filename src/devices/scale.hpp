#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "common/result.hpp"
#include "platform/serial/serial_port.hpp"

namespace kiosk::scale {

// Used when the port setting is empty.
#ifdef _WIN32
inline constexpr const char* default_port_name = "COM1";
#else
inline constexpr const char* default_port_name = "/dev/ttyUSB0";
#endif

// A scale that keeps answering without a readable weight would otherwise hold
// the port and a worker thread for as long as it answers.
inline constexpr int default_max_weight_attempts = 10;
std::string too_many_attempts_text(int attempts);

struct ScaleOptions {
  std::string port_setting;  // opened when no known adapter is listed
  bool development = false;  // adds the diagnostic lines
  int max_weight_attempts = default_max_weight_attempts;
};

// One command per call: finds the port, opens it, talks, closes it. Holds no
// state between calls. Console lines go to OUT, one whole line per write.
class Scale {
 public:
  Scale(serial::PortSystem& ports, ScaleOptions options, std::ostream& out);

  Result<float> get_scale_weight();
  Result<float> tare_scale();

  std::string find_scale_port();
  std::string get_port_name();

 private:
  Result<std::unique_ptr<serial::Port>> open_scale_port();
  Result<float> read_weight(serial::Port& port);
  void say(const std::string& line);
  void diagnose(const std::string& line);

  serial::PortSystem& ports_;
  ScaleOptions options_;
  std::ostream& out_;
};

}  // namespace kiosk::scale
