#pragma once
// Counts open connections per client address and in all, and knows what each
// is doing. Past the cap for all, a new client takes the slot of a connection
// that only waits (idle between requests, still sending its request head, or
// sending its body behind the least pace), chosen from the address that holds
// the most, longest waiting first: clients that hold many slowly cannot keep a
// client at another address out. A body that keeps the pace is never cut to
// make room. Past the cap for its own address, or when every connection is at
// work, a client is refused.
//
// The HTTP library has caps of its own, but it closes a refused connection
// without a word and never makes room: the kiosk is told 503 with Retry-After,
// and a crowd at a few addresses gives way. Its inactivity time-out is reset by
// every byte, so the deadlines for a whole head, a whole body, a body's and an
// answer's least pace are kept here too (cut_overdue).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace content {

struct ConnectionLimits {
  std::size_t most_open = 512;
  std::size_t most_per_address = 384;
  std::chrono::milliseconds request_deadline{30000};
  int listen_backlog = 1024;
};

class ConnectionGate {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Phase {
    Waiting,    // for a request's head: idle between requests or sending it
    Body,       // the head is read, the body is arriving
    Working,    // a handler is at work on it
    Answering,  // its answer is being sent
  };

  // idle: what a connection may wait between requests before the first byte of its next head.
  ConnectionGate(const ConnectionLimits& limits, std::chrono::milliseconds idle);
  ConnectionGate(const ConnectionGate&) = delete;

  // Whether the connection on `sock` may stay; sock is shut down later if it has to give way.
  bool admit(const std::string& address, int sock);
  void enter(int sock, Phase phase);
  // The connection ended; its socket is closed after this.
  void release(int sock);
  // Ends the connections past their deadline or behind the least pace of their answer.
  void cut_overdue(Clock::time_point now);
  std::size_t open() const;

 private:
  struct Slot {
    std::string address;
    Phase phase = Phase::Waiting;
    Clock::time_point since = Clock::now();
    // Bytes the client had acknowledged (Answering) or sent (Waiting, Body) when the phase began.
    std::uint64_t bytes_before = 0;
    std::optional<Clock::time_point> head_since;  // Waiting: when the next head's first byte was seen
    bool gave_way = false;
  };
  bool make_room(Clock::time_point now);  // caller holds the lock
  bool overdue(int sock, Slot& slot, Clock::time_point now, bool& slow_reader) const;
  // How far a body is behind the least pace: its time so far less what its bytes have bought.
  static std::chrono::milliseconds body_lag(int sock, const Slot& slot, Clock::time_point now);
  void uncount(const std::string& address);

  const ConnectionLimits& limits_;
  const std::chrono::milliseconds idle_;
  const std::chrono::milliseconds head_deadline_;
  mutable std::mutex mutex_;
  std::map<int, Slot> slots_;
  std::map<std::string, std::size_t> per_address_;
  std::size_t open_ = 0;
};

}  // namespace content
