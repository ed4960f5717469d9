#include <windows.h>

#include <string>

#include "devices/regular_file.hpp"

namespace kiosk {
namespace {

std::string system_error(DWORD code) {
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
  return length > 0 ? std::string(text, length) : "system error " + std::to_string(code);
}

HANDLE handle_of(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  // Shared with the logger that keeps writing it. A pipe or device under the name opens
  // without waiting and is refused below; a folder does not open without backup rights.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(system_error(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    return fail("not a regular file");
  }
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return RegularFile(reinterpret_cast<std::intptr_t>(file), size);
}

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

RegularFile::~RegularFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

Result<void> RegularFile::read_at(std::uint64_t offset, char* buffer, std::size_t length) const {
  while (length > 0) {
    // The offset goes with each read, as with pread: the handle keeps no position of ours.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD wanted = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    DWORD got = 0;
    if (!ReadFile(handle_of(handle_), buffer, wanted, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) return fail("the file became shorter while it was read");
      return fail(system_error(error));
    }
    if (got == 0) return fail("the file became shorter while it was read");
    buffer += got;
    offset += got;
    length -= got;
  }
  return {};
}

}  // namespace kiosk
