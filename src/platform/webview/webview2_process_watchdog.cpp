/*
 * Keeps a web view's page alive by asking it for heartbeats and by reacting to the runtime's
 * process failure events. The owner hands a view to follow() and then calls tick() on the window
 * thread; the shared watch decides whether to ask, wait or give the view up. Recovery is left to
 * the owner's actions, with page_ended called before the page is loaded again. The runtime's
 * handlers share the state with the watchdog, and a view number tells them whether their view is
 * still the one followed.
 */
#include "platform/webview/webview2_process_watchdog.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {

struct WebView2Watchdog::State {
  State(WatchTiming timing, WatchdogActions actions) : watch(std::move(timing)), actions(std::move(actions)) {}
  WebProcessWatch watch;
  WatchdogActions actions;
  // Null while no view is followed: tick() then does nothing and failure events are ignored.
  ComPtr<ICoreWebView2> view;
  unsigned view_number = 0;  // heartbeats and failures of an earlier view count no more
};

namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Words for a renderer's end, used in the logged line. The reason comes from a later interface of
// the event's arguments; a runtime without it gives the plain "ended".
const char* ended_how(ICoreWebView2ProcessFailedEventArgs* args) {
  ComPtr<ICoreWebView2ProcessFailedEventArgs2> detailed;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
  if (FAILED(args->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2,
                                  reinterpret_cast<void**>(detailed.GetAddressOf()))) ||
      FAILED(detailed->get_Reason(&reason))) {
    return "ended";
  }
  switch (reason) {
    case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED:
      return "crashed";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY:
      return "exceeded its memory limit";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED:
      return "was ended";
    case COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED:
      return "could not start";
    default:
      return "ended";
  }
}

const char* helper_name(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED:
      return "GPU process";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED:
      return "utility process";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED:
      return "sandbox helper process";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED:
      return "plugin process";
    default:
      return "process";
  }
}

// Called only for the view being followed; the handler made in follow() checks that first. Each
// kind of failure gets its own recovery, from a log line up to starting the runtime again.
void on_failure(WebView2Watchdog::State& state, ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
  if (FAILED(args->get_ProcessFailedKind(&kind))) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      // The runtime has shown its error page in a new renderer; the page itself comes back there.
      state.watch.forget();
      say(process_ended_line(ended_how(args)));
      // Comes before the reload, so that calls of the dead page are dropped before the new
      // document can make its own.
      state.actions.page_ended();
      state.view->Reload();
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      // Raised again every few seconds while it lasts; the watch counts from the first.
      state.watch.engine_unresponsive();
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      say("the page's web process ended with the WebView2 runtime's browser process; starting the runtime again");
      state.watch.forget();
      state.watch.release_all();
      // The view died with its browser process. Clearing it before the actions run keeps tick()
      // from asking it anything until follow() gets a new one.
      state.view = nullptr;
      state.actions.page_ended();
      state.actions.restart_runtime();
      return;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
      // Only frames of other processes are gone (the label's print frame); the page goes on.
      say("a frame's web process ended; the page goes on");
      return;
    // Helper processes are the runtime's own to replace, so the page and the watch's state are
    // left alone.
    default:
      say(std::string("the WebView2 runtime's ") + helper_name(kind) + " ended; the runtime starts another");
      return;
  }
}

}  // namespace

WebView2Watchdog::WebView2Watchdog(WatchTiming timing, WatchdogActions actions)
    : state_(std::make_shared<State>(std::move(timing), std::move(actions))) {}

const WatchTiming& WebView2Watchdog::timing() const {
  return state_->watch.timing();
}

// Starts afresh for the new view: neither an awaited heartbeat nor a dialog's hold carries over
// from the one before.
Result<void> WebView2Watchdog::follow(ComPtr<ICoreWebView2> view) {
  state_->view = std::move(view);
  state_->watch.forget();
  state_->watch.release_all();
  // The handler keeps the number by value. After a second follow() the count is 2, so a late event
  // from the first view, holding 1, is ignored.
  const unsigned number = ++state_->view_number;
  // Captures the shared state and not `this`, as the runtime may call the handler after the
  // watchdog itself is gone.
  auto failed = make_callback<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [state = state_, number](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        if (args != nullptr && state->view != nullptr && state->view_number == number) on_failure(*state, args);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (FAILED(state_->view->add_ProcessFailed(failed.Get(), &token))) {
    return fail("cannot follow the web view's processes");
  }
  return {};
}

// Also breaks a ring of references: the state holds the view, the view its failure handler, and
// the handler the state.
void WebView2Watchdog::drop_view() {
  state_->view = nullptr;
}

// The watch gives one step per call. Any step other than replace or ask leaves the view alone
// until the next period.
void WebView2Watchdog::tick() {
  State& state = *state_;
  if (state.view == nullptr) return;
  const WebProcessWatch::Tick tick = state.watch.tick();
  if (tick.step == WebProcessWatch::Step::replace) {
    say(process_silent_line(tick.silent));
    // Cleared before the actions: if replace_view calls follow() at once, clearing afterwards
    // would wipe out the new view.
    state.view = nullptr;
    state.actions.page_ended();
    state.actions.replace_view();
  } else if (tick.step == WebProcessWatch::Step::ask) {
    auto answered = make_callback<ICoreWebView2ExecuteScriptCompletedHandler>(
        IID_ICoreWebView2ExecuteScriptCompletedHandler,
        [state = state_, number = state.view_number, heartbeat = tick.heartbeat](HRESULT, LPCWSTR) {
          // Any completion counts, also a script the page's next document dropped: a hung
          // renderer completes none. The runtime never says its renderer answers again, so an
          // answer also ends its notice.
          if (state->view_number == number) state->watch.answered(heartbeat, true);
          return S_OK;
        });
    // Refused at once (a view being closed), it completes never: nothing is awaited then.
    if (FAILED(state.view->ExecuteScript(wide_from_utf8(heartbeat_script).c_str(), answered.Get()))) {
      state.watch.answered(tick.heartbeat);
    }
  }
}

// Openings and closings must come in pairs, as a hold left without its release would outlast the
// dialog.
void WebView2Watchdog::print_dialog(bool open) {
  if (open) {
    state_->watch.hold();
  } else {
    state_->watch.release();
  }
}

// Shares the print dialog's hold, since in both cases the page's silence is expected.
void WebView2Watchdog::page_dialog(bool open) {
  print_dialog(open);
}

// Ends holds whose closing may never be reported because their document is gone. Unlike follow(),
// it does not make the watch forget its heartbeat.
void WebView2Watchdog::new_document() {
  state_->watch.release_all();
}

}  // namespace kiosk::webview
