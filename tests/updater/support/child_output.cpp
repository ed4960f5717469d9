/*
 * Cuts captured output at each newline; a last line without one is kept, and empty text gives no
 * lines.
 */
#include "support/child_process.hpp"

namespace kiosk::test {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace kiosk::test
