// Packed as the program of a newer release in the Windows update test: started, it writes one line
// into "started.txt" beside itself, so the test sees that the installed program of that release
// was started, and with which arguments.
#include <windows.h>

#include <string>

int main() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0) return 1;
  path.resize(length);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"started.txt";
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::wstring command = GetCommandLineW();
  const std::string line = "started " + std::string(command.begin(), command.end()) + "\n";
  DWORD written = 0;
  const bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
  CloseHandle(file);
  return ok ? 0 : 1;
}
