#include "gateway/curl_loop.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kiosk {

namespace {

using Clock = std::chrono::steady_clock;
using Ended = std::vector<std::pair<std::unique_ptr<CurlTransfer>, CURLcode>>;

void init_curl_once() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
}

struct SocketEvent {
  curl_socket_t socket;
  int what;  // CURL_CSELECT_* bits; 0: the entry is stale (see the Windows poller)
};

#ifdef _WIN32
// Windows: WSAPoll over the watched sockets, which the loop thread copies
// (`arm`) before it waits; a change while it waits wakes it so that it copies
// them again. A loopback UDP socket sent to itself wakes it.
class SocketPoller {
 public:
  bool open() {
    wake_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (wake_ == INVALID_SOCKET) return false;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long nonblocking = 1;
    return ::bind(wake_, reinterpret_cast<sockaddr*>(&self), sizeof self) == 0 &&
           ::getsockname(wake_, reinterpret_cast<sockaddr*>(&self), &length) == 0 &&
           ::connect(wake_, reinterpret_cast<sockaddr*>(&self), sizeof self) == 0 &&
           ::ioctlsocket(wake_, FIONBIO, &nonblocking) == 0;
  }
  void close() {
    if (wake_ != INVALID_SOCKET) ::closesocket(wake_);
    wake_ = INVALID_SOCKET;
  }
  void watch(curl_socket_t socket, int what) {
    const SHORT events =
        static_cast<SHORT>(((what & CURL_POLL_IN) ? POLLRDNORM : 0) | ((what & CURL_POLL_OUT) ? POLLWRNORM : 0));
    const auto it = std::ranges::find(watched_, socket, &WSAPOLLFD::fd);
    if (it != watched_.end()) {
      changed_ = changed_ || it->events != events;
      it->events = events;
    } else {
      watched_.push_back({socket, events, 0});
      changed_ = true;
    }
  }
  void forget(curl_socket_t socket) {
    const auto it = std::ranges::find(watched_, socket, &WSAPOLLFD::fd);
    if (it != watched_.end()) watched_.erase(it), changed_ = true;
  }
  // Locked: whether the waiting loop thread must copy the set again.
  bool changed() const { return changed_; }
  // Locked: the set the next wait uses.
  void arm() {
    armed_ = watched_;
    armed_.push_back({wake_, POLLRDNORM, 0});
    changed_ = false;
  }
  void wake() const { ::send(wake_, "w", 1, 0); }
  // Unlocked: waits on the armed set.
  void wait(int ms, std::vector<SocketEvent>& events) {
    events.clear();
    if (::WSAPoll(armed_.data(), static_cast<ULONG>(armed_.size()), ms) <= 0) return;
    for (const WSAPOLLFD& entry : armed_) {
      if (entry.revents == 0) continue;
      if (entry.fd == wake_) {
        char drained[64];
        while (::recv(wake_, drained, sizeof drained, 0) > 0) {
        }
        continue;
      }
      const SHORT got = entry.revents;
      // A socket closed while the wait ran reads as invalid, and Windows
      // hands its number straight to the next new socket: curl may already
      // watch that one. An error for it would fail a sound transfer, so the
      // entry only counts as stale; the next wait polls the new socket.
      if (got & POLLNVAL) {
        events.push_back({entry.fd, 0});
        continue;
      }
      events.push_back({entry.fd, ((got & POLLRDNORM) ? CURL_CSELECT_IN : 0) |
                                      ((got & POLLWRNORM) ? CURL_CSELECT_OUT : 0) |
                                      ((got & (POLLERR | POLLHUP)) ? CURL_CSELECT_ERR : 0)});
    }
  }

 private:
  SOCKET wake_ = INVALID_SOCKET;
  std::vector<WSAPOLLFD> watched_;
  std::vector<WSAPOLLFD> armed_;
  bool changed_ = false;
};
#else
// Linux: epoll, whose set may change while the loop thread waits on it; an
// eventfd wakes it.
class SocketPoller {
 public:
  bool open() {
    poller_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    return poller_ >= 0 && wake_ >= 0 && epoll_ctl(poller_, EPOLL_CTL_ADD, wake_, &event) == 0;
  }
  void close() {
    if (wake_ >= 0) ::close(wake_);
    if (poller_ >= 0) ::close(poller_);
    wake_ = poller_ = -1;
  }
  void watch(curl_socket_t socket, int what) {
    epoll_event event{};
    event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    event.data.fd = socket;
    if (epoll_ctl(poller_, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT) {
      epoll_ctl(poller_, EPOLL_CTL_ADD, socket, &event);
    }
  }
  void forget(curl_socket_t socket) { epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr); }
  bool changed() const { return false; }
  void arm() {}
  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
  }
  void wait(int ms, std::vector<SocketEvent>& events) {
    events.clear();
    const int count = epoll_wait(poller_, ready_.data(), static_cast<int>(ready_.size()), ms);
    for (int i = 0; i < count; ++i) {
      const int fd = ready_[i].data.fd;
      if (fd == wake_) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const auto read = ::read(wake_, &drained, sizeof drained);
        continue;
      }
      const auto got = ready_[i].events;
      events.push_back({fd, ((got & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((got & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                                ((got & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0)});
    }
  }

 private:
  int poller_ = -1;
  int wake_ = -1;
  std::array<epoll_event, 64> ready_{};
};
#endif

}  // namespace

// The multi handle and the fields after `mutex` are guarded by it. Whoever
// holds it drives curl: a thread handing in a transfer sends it there and
// then, and the loop thread only waits on the sockets and curl's timeouts.
struct CurlLoop::State {
  SocketPoller poller;  // curl's sockets and the loop's wake-up
  std::mutex mutex;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<CurlTransfer>> active;
  bool sleeping = false;
  Clock::time_point sleeping_until = Clock::time_point::max();
  bool stopping = false;
  struct Want {
    curl_socket_t socket;
    int what;
  };
  std::vector<Want> wants;  // reported by curl during one call, not yet watched

  State() {
    init_curl_once();
    multi = curl_multi_init();
    if (!multi || !poller.open()) {
      release();
      throw std::runtime_error("curl loop: cannot set up its multi handle");
    }
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &State::on_socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
  }
  ~State() { release(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void release() {
    if (multi) curl_multi_cleanup(multi);  // may still report sockets to on_socket
    poller.close();
  }

  // curl names the sockets it wants watched; the poller's set follows once curl
  // has returned, so a socket it wants written only while it sends at once
  // does not wake the loop thread for nothing. One it lets go of stays in
  // the set: a kept-alive connection is wanted again by the next request,
  // and changing its entry then is one system call instead of two. Closing
  // a socket takes it out of the set; a stale one is dropped when it wakes
  // the loop.
  static int on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto& wants = static_cast<State*>(self)->wants;
    const auto it = std::ranges::find(wants, socket, &Want::socket);
    if (what == CURL_POLL_REMOVE) {
      if (it != wants.end()) wants.erase(it);
    } else if (it != wants.end()) {
      it->what = what;
    } else {
      wants.push_back({socket, what});
    }
    return 0;
  }

  // Locked.
  void watch_wanted() {
    for (const auto& want : wants) poller.watch(want.socket, want.what);
    wants.clear();
  }

  // Locked. Whether curl still watches the socket (assigning fails for one
  // it has let go of).
  bool wanted(curl_socket_t socket) const { return curl_multi_assign(multi, socket, nullptr) == CURLM_OK; }

  // Locked. Lets curl act on one socket (or on its due timeouts) and takes
  // the transfers that have ended out of the multi handle, for the caller to
  // finish once it has let go of the lock.
  void drive(curl_socket_t socket, int events, Ended& ended) {
    int running = 0;
    curl_multi_socket_action(multi, socket, events, &running);
    watch_wanted();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      curl_multi_remove_handle(multi, easy);
      const auto it = std::ranges::find_if(active, [&](const auto& t) { return t->handle() == easy; });
      if (it == active.end()) continue;
      ended.emplace_back(std::move(*it), result);
      active.erase(it);
    }
    watch_wanted();  // in case a removal changed what curl watches
  }

  // Locked. curl's next timeout in milliseconds: 0 when due, -1 for none.
  // Asked each time rather than told: curl reports a timeout only once, and
  // says 1 while less than a millisecond is left, so nothing spins.
  long timeout_ms() const {
    long ms = -1;
    curl_multi_timeout(multi, &ms);
    return ms;
  }

  // Locked. Whether the sleeping loop thread must wake before it would by
  // itself: a timeout has come nearer, or its poller must take a new set.
  bool loop_must_wake() const {
    if (!sleeping) return false;
    if (poller.changed()) return true;
    const long ms = timeout_ms();
    return ms >= 0 && Clock::now() + std::chrono::milliseconds(ms) < sleeping_until;
  }

  // Locked. Marks the loop thread asleep and says for how long.
  int sleep_ms() {
    const long ms = timeout_ms();
    sleeping = true;
    poller.arm();
    sleeping_until = ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
    return static_cast<int>(ms);
  }

  void wake_loop() const { poller.wake(); }
};

namespace {

void finish_all(Ended& ended) {
  for (auto& [transfer, result] : ended) transfer->finish(result);
  ended.clear();
}

}  // namespace

CurlLoop::CurlLoop() : state_(std::make_shared<State>()) {
  thread_ = std::thread(&CurlLoop::run, state_);
}

CurlLoop::~CurlLoop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake_loop();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void CurlLoop::add(std::unique_ptr<CurlTransfer> transfer) {
  State& state = *state_;
  CURLcode refused = CURLE_OK;
  Ended ended;
  bool wake = false;
  {
    std::lock_guard lock(state.mutex);
    if (state.stopping) {
      refused = CURLE_ABORTED_BY_CALLBACK;
    } else if (curl_multi_add_handle(state.multi, transfer->handle()) != CURLM_OK) {
      refused = CURLE_FAILED_INIT;
    } else {
      state.active.push_back(std::move(transfer));
      // The new transfer is due at once: sending it on this thread spares a
      // wake-up of the loop thread, and a near server may even have answered
      // before this returns.
      state.drive(CURL_SOCKET_TIMEOUT, 0, ended);
      wake = state.loop_must_wake();
    }
  }
  // NOLINTNEXTLINE(bugprone-use-after-move): only a transfer that nothing refused was moved
  if (refused != CURLE_OK) return transfer->finish(refused);
  if (wake) state.wake_loop();
  finish_all(ended);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the loop thread's own share of the state
void CurlLoop::run(std::shared_ptr<State> state) {
  State& s = *state;
  std::vector<SocketEvent> events;
  Ended ended;
  for (;;) {
    int wait_ms = 0;
    {
      std::lock_guard lock(s.mutex);
      if (s.stopping) break;
      wait_ms = s.sleep_ms();
    }
    s.poller.wait(wait_ms, events);
    {
      std::lock_guard lock(s.mutex);
      s.sleeping = false;
      for (const SocketEvent& event : events) {
        if (!s.wanted(event.socket)) {
          s.poller.forget(event.socket);
          continue;
        }
        if (event.what != 0) s.drive(event.socket, event.what, ended);
      }
      if (s.timeout_ms() == 0) s.drive(CURL_SOCKET_TIMEOUT, 0, ended);
    }
    finish_all(ended);
  }

  std::vector<std::unique_ptr<CurlTransfer>> cut;
  {
    std::lock_guard lock(s.mutex);
    cut.swap(s.active);
    for (auto& transfer : cut) curl_multi_remove_handle(s.multi, transfer->handle());
  }
  for (auto& transfer : cut) transfer->finish(CURLE_ABORTED_BY_CALLBACK);
}

}  // namespace kiosk
