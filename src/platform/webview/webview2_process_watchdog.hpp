#pragma once
// The Windows window's watch over its web view's processes, by the rule both windows share
// (web_process_watch.hpp), and what the window does when one of them fails.
#include <functional>
#include <memory>

#include "common/result.hpp"
#include "platform/webview/web_process_watch.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

struct WatchdogActions {
  // Before the page is loaded anew, in any way: answers to the old page's calls are not for it.
  std::function<void()> page_ended;
  // The page's web process does not answer: the web view is closed and another one opened in the
  // same runtime, with the page. (The runtime has no call that ends only one renderer; closing
  // the view that holds it is its documented recovery.)
  std::function<void()> replace_view;
  // The runtime's browser process ended, and every view with it: the runtime is started again and
  // the page loaded, as at the start.
  std::function<void()> restart_runtime;
};

class WebView2Watchdog {
 public:
  WebView2Watchdog(WatchTiming timing, WatchdogActions actions);
  const WatchTiming& timing() const;
  // Watches this view from now on; the one before is no longer asked anything.
  Result<void> follow(ComPtr<ICoreWebView2> view);
  // No view until the next follow().
  void drop_view();
  // Once every heartbeat period, on the window thread.
  void tick();
  // The page's print dialog opens or has closed: the page waits on the window meanwhile.
  void print_dialog(bool open);
  // A dialog of the page's own opens or has been answered: its thread waits on the operator.
  void page_dialog(bool open);
  // A new document holds nothing.
  void new_document();

  struct State;  // shared with the runtime's handlers, which may outlive a view

 private:
  std::shared_ptr<State> state_;
};

}  // namespace kiosk::webview
