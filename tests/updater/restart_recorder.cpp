// The "new program" of the update tests: when the updater restarts into it,
// it writes the arguments it was started with to the file after --marker.
#include <cstdio>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--marker") continue;
    std::ofstream marker(argv[i + 1], std::ios::trunc);
    for (int j = 0; j < argc; ++j) marker << argv[j] << '\n';
  }
  std::puts("restarted");
  return 0;
}
