// The "new program" of the update tests: when the updater restarts into it,
// it writes the arguments it was started with to the file after --marker, and
// the descriptors above standard error that it inherited to that file + ".fds".
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<int> inherited_descriptors() {
  std::vector<int> fds;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return fds;
  while (dirent* entry = ::readdir(dir)) {
    int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != ::dirfd(dir)) fds.push_back(fd);
  }
  ::closedir(dir);
  return fds;
}

}  // namespace

int main(int argc, char** argv) {
  auto fds = inherited_descriptors();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--marker") continue;
    std::ofstream marker(argv[i + 1], std::ios::trunc);
    for (int j = 0; j < argc; ++j) marker << argv[j] << '\n';
    std::ofstream open_fds(std::string(argv[i + 1]) + ".fds", std::ios::trunc);
    for (int fd : fds) open_fds << fd << '\n';
  }
  std::puts("restarted");
  return 0;
}
