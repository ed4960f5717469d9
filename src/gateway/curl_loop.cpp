#include "gateway/curl_loop.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kiosk {

struct CurlLoop::State {
  std::mutex mutex;
  std::vector<std::unique_ptr<CurlTransfer>> incoming;
  bool stopping = false;
  CURLM* multi = nullptr;

  ~State() {
    if (multi) curl_multi_cleanup(multi);
  }
};

namespace {

void init_curl_once() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
}

}  // namespace

CurlLoop::CurlLoop() : state_(std::make_shared<State>()) {
  init_curl_once();
  state_->multi = curl_multi_init();
  if (!state_->multi) throw std::runtime_error("curl_multi_init failed");
  thread_ = std::thread(&CurlLoop::run, state_);
}

CurlLoop::~CurlLoop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  curl_multi_wakeup(state_->multi);
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void CurlLoop::add(std::unique_ptr<CurlTransfer> transfer) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->stopping) {
      state_->incoming.push_back(std::move(transfer));
    }
  }
  if (transfer) {
    transfer->finish(CURLE_ABORTED_BY_CALLBACK);
    return;
  }
  curl_multi_wakeup(state_->multi);
}

void CurlLoop::run(std::shared_ptr<State> state) {
  std::vector<std::unique_ptr<CurlTransfer>> active;
  const auto take_finished = [&](CURL* easy) {
    auto it = std::ranges::find_if(active, [&](const auto& t) { return t->handle() == easy; });
    std::unique_ptr<CurlTransfer> done;
    if (it != active.end()) {
      done = std::move(*it);
      active.erase(it);
    }
    return done;
  };

  for (;;) {
    std::vector<std::unique_ptr<CurlTransfer>> arrived;
    bool stopping = false;
    {
      std::lock_guard lock(state->mutex);
      arrived.swap(state->incoming);
      stopping = state->stopping;
    }
    for (auto& transfer : arrived) {
      if (stopping) {
        transfer->finish(CURLE_ABORTED_BY_CALLBACK);
        continue;
      }
      const CURLMcode added = curl_multi_add_handle(state->multi, transfer->handle());
      if (added != CURLM_OK) {
        transfer->finish(CURLE_FAILED_INIT);
        continue;
      }
      active.push_back(std::move(transfer));
    }
    if (stopping) break;

    int running = 0;
    curl_multi_perform(state->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(state->multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      curl_multi_remove_handle(state->multi, easy);
      if (auto done = take_finished(easy)) done->finish(result);
    }
    curl_multi_poll(state->multi, nullptr, 0, 1000, nullptr);
  }

  for (auto& transfer : active) {
    curl_multi_remove_handle(state->multi, transfer->handle());
    transfer->finish(CURLE_ABORTED_BY_CALLBACK);
  }
  // A finish() may have queued more work meanwhile; none of it will run.
  std::vector<std::unique_ptr<CurlTransfer>> late;
  {
    std::lock_guard lock(state->mutex);
    late.swap(state->incoming);
  }
  for (auto& transfer : late) transfer->finish(CURLE_ABORTED_BY_CALLBACK);
}

}  // namespace kiosk
