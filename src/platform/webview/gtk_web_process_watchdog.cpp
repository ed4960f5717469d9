/*
 * Keeps a web view's page alive by feeding a timer, the engine's responsiveness signal and script
 * dialogs into one WebProcessWatch, which decides on each tick whether to ask the page for a sign
 * of life or to end its process. Ending it does not reload directly: the termination signal does,
 * so a crash and a forced end take the same path. The watchdog sits behind a shared pointer stored
 * on the view; the timer and signal handlers borrow that pointer, while each heartbeat in flight
 * owns a copy.
 */
#include "platform/webview/gtk_web_process_watchdog.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace kiosk::webview {
namespace {

struct Watchdog {
  explicit Watchdog(WatchTiming timing) : watch(std::move(timing)) {}
  WebKitWebView* view = nullptr;
  std::function<void()> on_replaced;
  guint timer = 0;
  WebProcessWatch watch;
};

// Carries the number of the heartbeat it answers, so the watch can tell which question a late
// answer belongs to.
struct HeartbeatAnswer {
  std::shared_ptr<Watchdog> watchdog;
  unsigned heartbeat = 0;
};

void on_heartbeat_answered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<HeartbeatAnswer> answer(static_cast<HeartbeatAnswer*>(data));
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  // The value is null when the script failed. The result itself is unused: the heartbeat is
  // reported as answered either way.
  if (value != nullptr) g_object_unref(value);
  answer->watchdog->watch.answered(answer->heartbeat);
}

gboolean on_watchdog_tick(gpointer data) {
  const auto& held = *static_cast<std::shared_ptr<Watchdog>*>(data);
  Watchdog& watchdog = *held;
  const WebProcessWatch::Tick tick = watchdog.watch.tick();
  if (tick.step == WebProcessWatch::Step::replace) {
    std::fprintf(stderr, "%s\n", process_silent_line(tick.silent).c_str());
    webkit_web_view_terminate_web_process(watchdog.view);  // "web-process-terminated" reloads
  } else if (tick.step == WebProcessWatch::Step::ask) {
    // The answer object is freed by the callback. Its copy of the shared pointer keeps the
    // watchdog alive if the view is finalized first.
    webkit_web_view_evaluate_javascript(watchdog.view, heartbeat_script.data(),
                                        static_cast<gssize>(heartbeat_script.size()), nullptr, nullptr, nullptr,
                                        on_heartbeat_answered, new HeartbeatAnswer{held, tick.heartbeat});
  }
  // The timer also runs on through a replacement, so the reloaded page is watched without a new
  // setup; only the view's destruction stops it.
  return G_SOURCE_CONTINUE;
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  // A notify signal carries no value, so the property is read back from the view.
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    watchdog.watch.engine_responsive();
  } else {
    watchdog.watch.engine_unresponsive();
  }
}

// alert(), confirm(), prompt() or a leave question: the web engine draws the dialog (returning
// FALSE keeps its own), and the page's thread waits on the operator until it closes.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  watchdog.watch.page_dialog_opened();
  return FALSE;
}

const char* termination_cause(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the window";
  }
  // Reached for a reason the switch does not name.
  return "ended";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  // The watch drops its state for the old process before the reload starts a new page. The
  // callback also comes before the reload, so the owner can invalidate pending answers first.
  watchdog.watch.forget();
  std::fprintf(stderr, "%s\n", process_ended_line(termination_cause(reason)).c_str());
  if (watchdog.on_replaced) watchdog.on_replaced();
  webkit_web_view_reload(view);
}

void on_watched_view_destroyed(GtkWidget*, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  // The timer borrows the pointer that the view frees when finalized, so it has to stop here,
  // earlier. Zeroing the id keeps a repeated destroy signal from removing it twice.
  if (watchdog.timer != 0) g_source_remove(watchdog.timer);
  watchdog.timer = 0;
}

void release_watchdog(gpointer data) {
  delete static_cast<std::shared_ptr<Watchdog>*>(data);
}

constexpr const char* kWatchdogKey = "kiosk-web-process-watchdog";

Watchdog* watchdog_of(WebKitWebView* view) {
  auto* held = static_cast<std::shared_ptr<Watchdog>*>(g_object_get_data(G_OBJECT(view), kWatchdogKey));
  // Null for a view that was never watched, which turns hold and release into no-ops.
  return held != nullptr ? held->get() : nullptr;
}

}  // namespace

void hold_web_process_watch(WebKitWebView* view) {
  if (Watchdog* watchdog = watchdog_of(view)) watchdog->watch.hold();
}

void release_web_process_watch(WebKitWebView* view) {
  if (Watchdog* watchdog = watchdog_of(view)) watchdog->watch.release();
}

void watch_web_process(WebKitWebView* view, WatchTiming timing, std::function<void()> on_replaced) {
  // Read before timing is moved into the watchdog below; g_timeout_add takes the count as
  // milliseconds.
  const auto period = static_cast<guint>(timing.heartbeat.count());
  auto* held = new std::shared_ptr<Watchdog>(std::make_shared<Watchdog>(std::move(timing)));
  (*held)->view = view;
  (*held)->on_replaced = std::move(on_replaced);
  // The view holds the watchdog until it is finalized; a heartbeat still unanswered holds its own.
  g_object_set_data_full(G_OBJECT(view), kWatchdogKey, held, release_watchdog);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), held);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness_changed), held);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), held);
  g_signal_connect(view, "destroy", G_CALLBACK(on_watched_view_destroyed), held);
  (*held)->timer = g_timeout_add(period, on_watchdog_tick, held);
}

}  // namespace kiosk::webview
