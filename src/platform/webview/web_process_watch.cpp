#include "platform/webview/web_process_watch.hpp"

#include <algorithm>

namespace kiosk::webview {

void WebProcessWatch::engine_unresponsive() {
  // A tap beside an open dialog goes to the waiting page and is never acknowledged.
  if (page_dialog_) return;
  if (!unresponsive_) unresponsive_since_ = timing_.clock();
  unresponsive_ = true;
  heartbeat_at_notice_ = heartbeats_;
}

void WebProcessWatch::engine_responsive() {
  unresponsive_ = false;
}

void WebProcessWatch::answered(unsigned heartbeat, bool ends_engine_notice) {
  if (awaited_ == heartbeat) {
    awaited_ = 0;
    page_dialog_ = false;
  }
  if (ends_engine_notice && heartbeat > heartbeat_at_notice_) unresponsive_ = false;
}

void WebProcessWatch::hold() {
  ++holds_;
}

void WebProcessWatch::release() {
  if (holds_ > 0) --holds_;
}

void WebProcessWatch::release_all() {
  holds_ = 0;
  page_dialog_ = false;
}

void WebProcessWatch::page_dialog_opened() {
  page_dialog_ = true;
  unresponsive_ = false;
  // A heartbeat asked before the dialog opened may still be answered: only a later one tells.
  awaited_ = 0;
}

void WebProcessWatch::forget() {
  unresponsive_ = false;
  awaited_ = 0;
  page_dialog_ = false;
}

WebProcessWatch::Tick WebProcessWatch::tick() {
  // Read at every tick, held or not: a test host's clock sees each tick.
  const WatchClock::time_point now = timing_.clock();
  if (holds_ > 0) {
    forget();
    return {};
  }
  if (page_dialog_) {
    if (awaited_ != 0) return {};
    awaited_ = ++heartbeats_;
    awaited_since_ = now;
    return {Step::ask, awaited_, {}};
  }
  WatchClock::duration silent{0};
  if (unresponsive_) silent = now - unresponsive_since_;
  // The engine notices nothing while nobody types (a tap's pointer move is never acknowledged, and
  // the press then waits behind it), so the page's thread is also asked to answer a heartbeat.
  if (awaited_ != 0) silent = std::max(silent, now - awaited_since_);
  if (silent >= timing_.grace) {
    forget();
    return {Step::replace, 0, std::chrono::duration_cast<std::chrono::seconds>(silent)};
  }
  if (awaited_ != 0) return {};
  awaited_ = ++heartbeats_;
  awaited_since_ = now;
  return {Step::ask, awaited_, {}};
}

std::string process_ended_line(std::string_view how) {
  return "the page's web process " + std::string(how) + "; reloading the page";
}

std::string process_silent_line(std::chrono::seconds silent) {
  return "the page's web process has not answered for " + std::to_string(silent.count()) + " s; replacing it";
}

}  // namespace kiosk::webview
