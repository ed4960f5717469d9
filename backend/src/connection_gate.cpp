#include "connection_gate.hpp"

#include <netinet/in.h>
#include <linux/tcp.h>  // its tcp_info has tcpi_bytes_acked; glibc's lacks it
#include <sys/socket.h>

#include <algorithm>

namespace content {
namespace {

using std::chrono::milliseconds;

// An answer is taken at least this fast once its grace has passed: 20 MiB in
// about ten minutes, far below any kiosk's link, far above a reader that holds
// a connection by taking a few bytes at a time.
constexpr std::uint64_t kLeastAnswerBytesPerSecond = std::uint64_t{32} * 1024;
// A kiosk's request head (well under 2 KiB) comes in one packet; one trickled
// slower than this holds a slot for nothing.
constexpr milliseconds kHeadDeadline{10000};
// A body arrives at least this fast once its grace has passed: a kiosk's photo
// save comes at LAN speed, while a client that sends a byte now and then to
// hold a connection falls behind at once.
constexpr std::uint64_t kLeastBodyBytesPerSecond = 1024;
constexpr milliseconds kBodyGrace{10000};
// A body this far behind its least pace already gives way at the cap like a
// connection that waits; one that keeps the pace never does.
constexpr milliseconds kBodyLagToGiveWay{1000};

std::optional<tcp_info> info_of(int sock) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(sock, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return std::nullopt;
  return info;
}

// Bytes of everything sent on sock that the client has acknowledged.
std::uint64_t acked(int sock) {
  const auto info = info_of(sock);
  return info ? info->tcpi_bytes_acked : 0;
}

// Bytes the client has sent on sock, read by the server or not yet.
std::uint64_t received(int sock) {
  const auto info = info_of(sock);
  return info ? info->tcpi_bytes_received : 0;
}

}  // namespace

ConnectionGate::ConnectionGate(const ConnectionLimits& limits, milliseconds idle)
    : limits_(limits), idle_(idle), head_deadline_(std::min(limits.request_deadline, kHeadDeadline)) {}

bool ConnectionGate::admit(const std::string& address, int sock) {
  std::lock_guard lock(mutex_);
  auto mine = per_address_.find(address);
  if (mine != per_address_.end() && mine->second >= limits_.most_per_address) return false;
  if (open_ >= limits_.most_open && !make_room(Clock::now())) return false;
  ++per_address_[address];
  ++open_;
  slots_[sock] = Slot{address};
  return true;
}

void ConnectionGate::enter(int sock, Phase phase) {
  std::lock_guard lock(mutex_);
  auto found = slots_.find(sock);
  if (found == slots_.end()) return;
  Slot& slot = found->second;
  slot.phase = phase;
  slot.since = Clock::now();
  slot.head_since.reset();
  slot.bytes_before = phase == Phase::Answering ? acked(sock) : received(sock);
}

milliseconds ConnectionGate::body_lag(int sock, const Slot& slot, Clock::time_point now) {
  const std::uint64_t now_received = received(sock);
  const std::uint64_t taken = now_received - std::min(now_received, slot.bytes_before);
  return std::chrono::duration_cast<milliseconds>(now - slot.since) -
         milliseconds(taken * 1000 / kLeastBodyBytesPerSecond);
}

bool ConnectionGate::make_room(Clock::time_point now) {
  std::pair<const int, Slot>* chosen = nullptr;
  std::size_t chosen_count = 0;
  for (auto& entry : slots_) {
    const Slot& s = entry.second;
    if (s.gave_way || (s.phase != Phase::Waiting && s.phase != Phase::Body)) continue;
    const std::size_t count = per_address_.at(s.address);
    const bool better = !chosen || count > chosen_count || (count == chosen_count && s.since < chosen->second.since);
    // The body's pace is asked of the kernel only for a connection that would be chosen.
    if (!better || (s.phase == Phase::Body && body_lag(entry.first, s, now) <= kBodyLagToGiveWay)) continue;
    chosen = &entry;
    chosen_count = count;
  }
  if (!chosen) return false;
  // The server sees the end of the connection at once and closes it; the slot is free now.
  chosen->second.gave_way = true;
  ::shutdown(chosen->first, SHUT_RDWR);
  uncount(chosen->second.address);
  return true;
}

bool ConnectionGate::overdue(int sock, Slot& slot, Clock::time_point now, bool& slow_reader) const {
  const auto spent = now - slot.since;
  switch (slot.phase) {
    case Phase::Waiting:
      // Idle until the next head's first byte; from then on the head must be whole within its deadline.
      if (!slot.head_since && received(sock) > slot.bytes_before) slot.head_since = now;
      return slot.head_since ? now - *slot.head_since > head_deadline_ : spent > idle_;
    case Phase::Body:
      return spent > limits_.request_deadline || body_lag(sock, slot, now) > kBodyGrace;
    case Phase::Working:
      return false;
    case Phase::Answering: {
      const std::uint64_t taken = acked(sock) - std::min(acked(sock), slot.bytes_before);
      const auto allowed = limits_.request_deadline + milliseconds(taken * 1000 / kLeastAnswerBytesPerSecond);
      slow_reader = spent > allowed;
      return slow_reader;
    }
  }
  return false;
}

void ConnectionGate::cut_overdue(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  for (auto& [sock, slot] : slots_) {
    bool slow_reader = false;
    if (slot.gave_way || !overdue(sock, slot, now, slow_reader)) continue;
    if (slow_reader) {
      // What is still queued for a reader that fell behind is dropped when the server closes it, not delivered.
      const linger drop{1, 0};
      ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
    }
    slot.gave_way = true;
    ::shutdown(sock, SHUT_RDWR);
    uncount(slot.address);
  }
}

void ConnectionGate::uncount(const std::string& address) {
  --open_;
  auto found = per_address_.find(address);
  if (found != per_address_.end() && --found->second == 0) per_address_.erase(found);
}

void ConnectionGate::release(int sock) {
  std::lock_guard lock(mutex_);
  auto found = slots_.find(sock);
  if (found == slots_.end()) return;
  if (!found->second.gave_way) uncount(found->second.address);
  slots_.erase(found);
}

std::size_t ConnectionGate::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace content
