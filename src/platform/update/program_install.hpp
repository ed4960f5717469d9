#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kiosk::platform {

// What an update replaces and how the program is started again.
struct InstalledProgram {
  std::filesystem::path executable;    // the real file, links resolved
  std::vector<std::string> arguments;  // argv, program name included
  std::string install_mode;            // Windows installer mode ("passive")
};

// This process's own executable and arguments.
Result<InstalledProgram> running_program();

// Puts a verified package in place of the program.
// Linux: the package is the new executable; it replaces the old one in one
// rename, so a crash leaves either the old or the new program, never a mix.
// Windows: the package is an installer; it is started and this process ends
// with status 0, so a success never returns there.
Result<void> install_update_package(std::span<const std::uint8_t> package, const InstalledProgram& program);

// Starts the program again in place of this process; returns only on failure.
Result<void> restart_program(const InstalledProgram& program);

}  // namespace kiosk::platform
