#pragma once
#include <optional>
#include <string>

#include "common/result.hpp"

namespace scale_sim {

struct Options {
  std::string link;               // symlink made to the terminal; empty: none
  std::string lease;              // runs while this file exists; empty: no such limit
  double weight = 0;              // gross weight on the plate
  std::string control_file;       // when set, the weight is re-read from it per request
  double noise = 0;               // jitter amplitude; 0: none
  int delay_ms = 0;               // wait before each reply
  bool malformed = false;         // weight replies that do not parse
  bool non_utf8 = false;          // weight replies with 0xFF bytes
  bool silent = false;            // read requests, answer nothing
  std::string tare_reply = "OK";  // after escape decoding
  bool help = false;
};

// Parses the command line; an error text names the bad argument.
kiosk::Result<Options> parse_options(int argc, char** argv);

// C-style escapes: \r \n \t \0 \\ \xHH.
std::string decode_escapes(const std::string& text);

extern const char* usage_text;

}  // namespace scale_sim
