#pragma once
// Counts open connections per client address and in all. Past the cap for all,
// a new client takes the slot of a connection that only waits (idle between
// requests, or still sending its request head), chosen from the address that
// holds the most connections, longest waiting first: clients that hold many
// slowly cannot keep a client at another address out. Past the cap for its
// own address, or when every connection is at work, a client is refused.
#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace content {

struct ConnectionLimits {
  std::size_t most_open = 512;
  std::size_t most_per_address = 384;
  std::chrono::milliseconds request_deadline{30000};
  int listen_backlog = 1024;
};

class ConnectionGate {
  struct Slot;

 public:
  using Clock = std::chrono::steady_clock;
  enum class Phase { Idle, Head, Busy };  // waiting for a request, reading its head, at work on it

  explicit ConnectionGate(const ConnectionLimits& limits) : limits_(limits) {}
  ConnectionGate(const ConnectionGate&) = delete;

  // A slot, held while it lives; empty when the client is refused.
  class Admission {
   public:
    Admission() = default;
    Admission(ConnectionGate* gate, std::list<Slot>::iterator slot) : gate_(gate), slot_(slot) {}
    Admission(Admission&& other) noexcept : gate_(other.gate_), slot_(other.slot_) { other.gate_ = nullptr; }
    Admission& operator=(Admission&&) = delete;
    ~Admission();
    explicit operator bool() const { return gate_ != nullptr; }
    void enter(Phase phase);

   private:
    ConnectionGate* gate_ = nullptr;
    std::list<Slot>::iterator slot_;
  };

  // sock is shut down if the connection has to give way; it stays open until the admission ends.
  Admission admit(const std::string& address, int sock);
  std::size_t open() const;

 private:
  struct Slot {
    std::string address;
    int sock;
    Phase phase = Phase::Idle;
    Clock::time_point since = Clock::now();
    bool gave_way = false;
  };
  bool make_room();  // caller holds the lock
  void release(std::list<Slot>::iterator slot);
  void uncount(const std::string& address);

  const ConnectionLimits& limits_;
  mutable std::mutex mutex_;
  std::list<Slot> slots_;
  std::map<std::string, std::size_t> per_address_;
  std::size_t open_ = 0;
};

}  // namespace content
