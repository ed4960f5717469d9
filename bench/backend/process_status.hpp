#pragma once
// Figures of a process's /proc/PID/status, for the benches that measure the service.
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace content_bench {

// "VmRSS" and "VmHWM" in KiB, "Threads"; -1 when the process has none.
inline long status_figure(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(name + ":")) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

}  // namespace content_bench
