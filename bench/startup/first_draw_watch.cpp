// Starts a program and watches the X screen until it shows a drawn page
// (more than a given number of colours), then, after a pause, sums the
// resident memory of the program and of every process it started.
//   first-draw-watch COLOURS TIMEOUT_S SETTLE_S -- PROGRAM [ARGS...]
// Prints "launched EPOCH_MS" (wall clock at the launch), "drawn MS" (or "not
// drawn") and "memory HOST_KB CHILDREN_KB"; the program's own output passes through. With
// FIRST_DRAW_SHOT=FILE the screen that counted as drawn is written there (PPM).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Writes the image as binary PPM, three bytes per pixel, row by row from the top. The fixed shifts
// expect eight-bit channels with red at bit 16, green at bit 8 and blue at bit 0: pixel 0x336699
// becomes the bytes 33, 66, 99.
void write_ppm(XImage* image, const char* file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << image->width << " " << image->height << "\n255\n";
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const char rgb[3] = {static_cast<char>((pixel & image->red_mask) >> 16),
                           static_cast<char>((pixel & image->green_mask) >> 8),
                           static_cast<char>(pixel & image->blue_mask)};
      out.write(rgb, 3);
    }
  }
}

// More than `limit` distinct colours on the screen; stops counting early.
bool more_colours_than(Display* display, Window root, int width, int height, std::size_t limit,
                       const char* shot = nullptr) {
  // One grab copies the whole screen to this process, so the pixel reads below all see the same
  // moment and need no further round trip to the X server.
  XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // Holds at most limit + 1 colours, which bounds the linear search made for each pixel. With
  // limit 2, the pixels A A B C end the count at C, the third colour.
  std::vector<unsigned long> seen;
  bool more = false;
  for (int y = 0; y < height && !more; y += 1) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      bool known = false;
      for (unsigned long colour : seen) {
        if (colour == pixel) {
          known = true;
          break;
        }
      }
      if (known) continue;
      seen.push_back(pixel);
      if (seen.size() > limit) {
        more = true;
        break;
      }
    }
  }
  // Written before the image is freed, and only for a grab that passed the limit, so the file
  // shows the very frame that was counted.
  if (more && shot != nullptr) write_ppm(image, shot);
  XDestroyImage(image);
  return more;
}

// Resident memory from the VmRSS line; atol skips the padding and stops before the unit. A process
// that has gone, or has no such line, counts as 0.
long rss_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Every process below `root`, by the parent links in /proc.
std::set<int> descendants(int root) {
  // Keyed by parent. With 11 under 10 and 12 under 11, a walk from 10 finds 11 and 12; 10 itself
  // is not put in, so the caller adds it separately.
  std::multimap<int, int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // The command name sits in parentheses and may itself hold spaces or a ')', so the fields are
    // read after the last one: "42 (a) b) S 7" gives state S and parent 7. A process that ended
    // since the listing leaves no text and is skipped.
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
      children.emplace(parent, std::stoi(name));
  }
  std::set<int> found;
  std::vector<int> todo{root};
  while (!todo.empty()) {
    const int pid = todo.back();
    todo.pop_back();
    auto [from, to] = children.equal_range(pid);
    for (auto it = from; it != to; ++it) {
      // Only a pid not met before is queued, so the walk ends even if the links, read at different
      // moments, form a loop.
      if (found.insert(it->second).second) todo.push_back(it->second);
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: first-draw-watch COLOURS TIMEOUT_S SETTLE_S -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::size_t colours = std::strtoul(argv[1], nullptr, 10);
  const double timeout = std::atof(argv[2]);
  const double settle = std::atof(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first-draw-watch: cannot open the display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  // A screen already over the limit would count as drawn at the first look, whatever the program
  // did.
  if (more_colours_than(display, root, attributes.width, attributes.height, colours)) {
    std::fprintf(stderr, "first-draw-watch: the screen is already drawn before the start\n");
    return 2;
  }

  std::printf("launched %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::system_clock::now().time_since_epoch())
                                                            .count()));
  // Flushed before the launch so that this line precedes the program's own output when both go to
  // one pipe.
  std::fflush(stdout);
  const auto started = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // argv ends with a null pointer, so its tail from PROGRAM on is already a valid argument list.
    execvp(argv[5], argv + 5);
    std::perror("exec");
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(127);
  }
  const char* shot = std::getenv("FIRST_DRAW_SHOT");
  bool drawn = false;
  while (std::chrono::duration<double>(Clock::now() - started).count() < timeout) {
    if (more_colours_than(display, root, attributes.width, attributes.height, colours, shot)) {
      drawn = true;
      break;
    }
    // A program that ends before drawing stops the wait early.
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  if (drawn)
    std::printf("drawn %lld\n", static_cast<long long>(elapsed));
  else
    std::printf("not drawn\n");
  std::fflush(stdout);

  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  long children_kb = 0;
  // Shared pages are resident in each process that maps them, so this sum counts them once per
  // process.
  for (int child : descendants(pid)) children_kb += rss_kb(child);
  std::printf("memory %ld %ld\n", rss_kb(pid), children_kb);
  std::fflush(stdout);

  kill(pid, SIGTERM);
  // Up to 50 waits of 100 ms give the program about five seconds to end on SIGTERM; the waitpid
  // that notices the end also reaps it.
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) != pid; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Zero means the child is still running; once it has been reaped the call returns -1 and no
  // SIGKILL is sent.
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(display);
  return drawn ? 0 : 1;
}
