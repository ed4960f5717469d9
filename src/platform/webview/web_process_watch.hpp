#pragma once
// The rule both windows watch their page's web process by: when a silent page is replaced, how
// often it is asked, the hold while the page waits on the window, and the lines they write.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace kiosk::webview {

using WatchClock = std::chrono::steady_clock;

struct WatchTiming {
  // The page's thread is asked to answer this often.
  std::chrono::milliseconds heartbeat{5000};
  // A silent web process is ended after this long: long enough for the page's heaviest work on a
  // loaded machine (the first face detection), short enough for an operator at a frozen screen.
  std::chrono::milliseconds grace{30000};
  // Test hosts give a clock of their own, so that no test waits out the grace.
  std::function<WatchClock::time_point()> clock = [] { return WatchClock::now(); };
};

class WebProcessWatch {
 public:
  enum class Step { wait, ask, replace };
  struct Tick {
    Step step = Step::wait;
    unsigned heartbeat = 0;          // Step::ask: the number its answer carries
    std::chrono::seconds silent{0};  // Step::replace: how long the page did not answer
  };

  explicit WebProcessWatch(WatchTiming timing = {}) : timing_(std::move(timing)) {}
  const WatchTiming& timing() const { return timing_; }

  // The web engine's own notice: an input event went unanswered, or it is answered again.
  void engine_unresponsive();
  void engine_responsive();
  // The answer to a heartbeat; only the one awaited counts. An answer to one asked after the
  // engine's notice also ends that notice (for an engine that never says it answers again).
  void answered(unsigned heartbeat, bool ends_engine_notice = false);
  // While the page waits on the window (its print() returns only when the print dialog has
  // closed), its silence is no hang. Each hold is released once; a new page holds nothing.
  void hold();
  void release();
  void release_all();
  // The page shows a dialog of its own (alert, confirm, prompt, leave question): its thread waits
  // on the operator, and the engine tells the window only that it opened. Its silence is no hang
  // until the page answers a heartbeat asked since, which it does once the dialog has closed.
  void page_dialog_opened();
  // A new web process serves the page: what the old one left unanswered is forgotten.
  void forget();
  // Once every heartbeat period: what the window does now.
  Tick tick();

 private:
  WatchTiming timing_;
  WatchClock::time_point unresponsive_since_{};
  bool unresponsive_ = false;
  unsigned heartbeat_at_notice_ = 0;
  unsigned heartbeats_ = 0;
  unsigned awaited_ = 0;  // the heartbeat not yet answered, or 0
  WatchClock::time_point awaited_since_{};
  unsigned holds_ = 0;
  bool page_dialog_ = false;
};

// The script a heartbeat runs in the page: any answer shows its thread runs.
inline constexpr std::string_view heartbeat_script = "0";

// The line for a web process that ended ("crashed", "exceeded its memory limit", ...).
std::string process_ended_line(std::string_view how);
// The line for a silent web process the window replaces.
std::string process_silent_line(std::chrono::seconds silent);

}  // namespace kiosk::webview
