// The Windows side of the install layer. Built only for Windows; the Linux
// build leaves this file out.
#ifdef _WIN32

#include <cstdio>
#include <fstream>

#include <windows.h>
#include <shellapi.h>

#include "platform/update/program_install.hpp"

namespace kiosk::platform {
namespace {

// msiexec's switch for each install mode the manifest may name.
std::wstring msiexec_mode(const std::string& install_mode) {
  if (install_mode == "quiet") return L"/quiet";
  if (install_mode == "basicUi") return L"/qb";
  return L"/passive";
}

std::unexpected<std::string> windows_error(const std::string& what) {
  return fail(what + " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

Result<InstalledProgram> running_program() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0) return windows_error("could not find this program's file");
  path.resize(length);
  InstalledProgram program{std::filesystem::path(path), {}, "passive"};
  program.arguments.push_back(program.executable.string());
  return program;
}

Result<void> install_update_package(std::span<const std::uint8_t> package, const InstalledProgram& program) {
  // The package is an MSI installer; it replaces the program after we are gone.
  std::error_code ec;
  auto installer = std::filesystem::temp_directory_path(ec) / "velmora-kelto-update.msi";
  if (ec) return fail("could not find the temporary directory: " + ec.message());
  {
    std::ofstream out(installer, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    out.flush();
    if (!out) return fail("could not write the installer to " + installer.string());
  }

  // KIOSK_RESTART=1: the package starts the new program once it is installed, so the kiosk comes
  // back by itself. /norestart: an installation that wants a reboot never reboots the kiosk.
  std::wstring parameters =
      L"/i \"" + installer.wstring() + L"\" " + msiexec_mode(program.install_mode) + L" /norestart KIOSK_RESTART=1";
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = L"msiexec.exe";
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) return windows_error("could not start the installer");

  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(0);  // at once: no static destructors racing the other threads
}

Result<void> restart_program(const InstalledProgram& program) {
  // Not reached after an install (the installer starts the new program), but
  // kept so the interface is whole.
  std::wstring file = program.executable.wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) return windows_error("could not restart " + program.executable.string());
  ExitProcess(0);  // at once: no static destructors racing the other threads
}

}  // namespace kiosk::platform

#endif  // _WIN32
