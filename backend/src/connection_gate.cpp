#include "connection_gate.hpp"

#include <sys/socket.h>

namespace content {

ConnectionGate::Admission::~Admission() {
  if (gate_) gate_->release(slot_);
}

void ConnectionGate::Admission::enter(Phase phase) {
  std::lock_guard lock(gate_->mutex_);
  slot_->phase = phase;
  slot_->since = Clock::now();
}

ConnectionGate::Admission ConnectionGate::admit(const std::string& address, int sock) {
  std::lock_guard lock(mutex_);
  auto mine = per_address_.find(address);
  if (mine != per_address_.end() && mine->second >= limits_.most_per_address) return {};
  if (open_ >= limits_.most_open && !make_room()) return {};
  ++per_address_[address];
  ++open_;
  slots_.push_front(Slot{address, sock});
  return Admission(this, slots_.begin());
}

bool ConnectionGate::make_room() {
  Slot* chosen = nullptr;
  std::size_t chosen_count = 0;
  for (auto& s : slots_) {
    if (s.gave_way || s.phase == Phase::Busy) continue;
    const std::size_t count = per_address_.at(s.address);
    if (!chosen || count > chosen_count || (count == chosen_count && s.since < chosen->since)) {
      chosen = &s;
      chosen_count = count;
    }
  }
  if (!chosen) return false;
  // Its worker sees the end of the connection at its next read and ends it; the slot is free now.
  chosen->gave_way = true;
  ::shutdown(chosen->sock, SHUT_RDWR);
  uncount(chosen->address);
  return true;
}

void ConnectionGate::uncount(const std::string& address) {
  --open_;
  auto found = per_address_.find(address);
  if (found != per_address_.end() && --found->second == 0) per_address_.erase(found);
}

void ConnectionGate::release(std::list<Slot>::iterator slot) {
  std::lock_guard lock(mutex_);
  if (!slot->gave_way) uncount(slot->address);
  slots_.erase(slot);
}

std::size_t ConnectionGate::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace content
