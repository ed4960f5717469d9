#pragma once
#include <string>
#include <vector>

#include "common/native_settings.hpp"
#include "common/result.hpp"

namespace kiosk::devhost {

struct Options {
  int port = -1;  // 0 picks a free port
  NativeSettings settings;
};

// devhost --port P [--backend URL] [--service-key-file F] [--scale-port PATH]
//         [--env development|production] [--backend-stall-seconds N] [--backend-command-seconds N]
// The service key is read from its file here; the file's content never goes
// into any message.
Result<Options> parse_options(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: devhost --port P [--backend URL] [--service-key-file F] [--scale-port PATH] "
    "[--env development|production] [--backend-stall-seconds N] [--backend-command-seconds N]";

}  // namespace kiosk::devhost
