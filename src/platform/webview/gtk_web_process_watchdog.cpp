#include "platform/webview/gtk_web_process_watchdog.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace kiosk::webview {
namespace {

// A silent web process is ended after this long: long enough for the page's heaviest work on a
// loaded machine (the first face detection), short enough for an operator at a frozen screen.
constexpr gint64 kSilenceGraceSeconds = 30;
constexpr guint kHeartbeatSeconds = 5;

struct Watchdog {
  WebKitWebView* view = nullptr;
  std::function<void()> on_replaced;
  guint timer = 0;
  gint64 unresponsive_since = 0;  // the engine's own notice (an input event left unanswered), or 0
  // The engine notices nothing while nobody types (a tap's pointer move is never acknowledged, and
  // the press then waits behind it), so the page's thread is also asked to answer a heartbeat.
  unsigned heartbeats = 0;
  unsigned awaited = 0;  // the heartbeat not yet answered, or 0
  gint64 awaited_since = 0;
  unsigned holds = 0;  // the page waits on the window

  void forget_silence() {
    unresponsive_since = 0;
    awaited = 0;
  }
};

struct HeartbeatAnswer {
  std::shared_ptr<Watchdog> watchdog;
  unsigned heartbeat = 0;
};

void on_heartbeat_answered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<HeartbeatAnswer> answer(static_cast<HeartbeatAnswer*>(data));
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value != nullptr) g_object_unref(value);
  if (answer->watchdog->awaited == answer->heartbeat) answer->watchdog->awaited = 0;
}

gboolean on_watchdog_tick(gpointer data) {
  const auto& held = *static_cast<std::shared_ptr<Watchdog>*>(data);
  Watchdog& watchdog = *held;
  if (watchdog.holds > 0) {
    watchdog.forget_silence();
    return G_SOURCE_CONTINUE;
  }
  const gint64 now = g_get_monotonic_time();
  gint64 silent = watchdog.unresponsive_since != 0 ? now - watchdog.unresponsive_since : 0;
  if (watchdog.awaited != 0) silent = std::max(silent, now - watchdog.awaited_since);
  if (silent >= kSilenceGraceSeconds * G_USEC_PER_SEC) {
    std::fprintf(stderr, "the page's web process has not answered for %lld s; replacing it\n",
                 static_cast<long long>(silent / G_USEC_PER_SEC));
    watchdog.forget_silence();
    webkit_web_view_terminate_web_process(watchdog.view);  // "web-process-terminated" reloads
  } else if (watchdog.awaited == 0) {
    watchdog.awaited = ++watchdog.heartbeats;
    watchdog.awaited_since = now;
    webkit_web_view_evaluate_javascript(watchdog.view, "0", -1, nullptr, nullptr, nullptr, on_heartbeat_answered,
                                        new HeartbeatAnswer{held, watchdog.awaited});
  }
  return G_SOURCE_CONTINUE;
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    watchdog.unresponsive_since = 0;
  } else if (watchdog.unresponsive_since == 0) {
    watchdog.unresponsive_since = g_get_monotonic_time();
  }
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
  return "ended";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  watchdog.forget_silence();
  std::fprintf(stderr, "the page's web process %s; reloading the page\n", termination_cause(reason));
  if (watchdog.on_replaced) watchdog.on_replaced();
  webkit_web_view_reload(view);
}

void on_watched_view_destroyed(GtkWidget*, gpointer data) {
  Watchdog& watchdog = **static_cast<std::shared_ptr<Watchdog>*>(data);
  if (watchdog.timer != 0) g_source_remove(watchdog.timer);
  watchdog.timer = 0;
}

void release_watchdog(gpointer data) {
  delete static_cast<std::shared_ptr<Watchdog>*>(data);
}

constexpr const char* kWatchdogKey = "kiosk-web-process-watchdog";

Watchdog* watchdog_of(WebKitWebView* view) {
  auto* held = static_cast<std::shared_ptr<Watchdog>*>(g_object_get_data(G_OBJECT(view), kWatchdogKey));
  return held != nullptr ? held->get() : nullptr;
}

}  // namespace

void hold_web_process_watch(WebKitWebView* view) {
  if (Watchdog* watchdog = watchdog_of(view)) ++watchdog->holds;
}

void release_web_process_watch(WebKitWebView* view) {
  Watchdog* watchdog = watchdog_of(view);
  if (watchdog != nullptr && watchdog->holds > 0) --watchdog->holds;
}

void watch_web_process(WebKitWebView* view, std::function<void()> on_replaced) {
  auto* held = new std::shared_ptr<Watchdog>(std::make_shared<Watchdog>());
  (*held)->view = view;
  (*held)->on_replaced = std::move(on_replaced);
  // The view holds the watchdog until it is finalized; a heartbeat still unanswered holds its own.
  g_object_set_data_full(G_OBJECT(view), kWatchdogKey, held, release_watchdog);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), held);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness_changed), held);
  g_signal_connect(view, "destroy", G_CALLBACK(on_watched_view_destroyed), held);
  (*held)->timer = g_timeout_add_seconds(kHeartbeatSeconds, on_watchdog_tick, held);
}

}  // namespace kiosk::webview
