/*
 * Passes a call's answer to its responder at most once. succeed, refuse and the destructor all go
 * through deliver, where an atomic flag lets the first one pass.
 */
#include "app/call_answer.hpp"

#include <cstdio>
#include <exception>
#include <utility>

namespace kiosk {

CallAnswer::CallAnswer(std::string command, Responder respond)
    : command_(std::move(command)), respond_(std::move(respond)) {}

CallAnswer::~CallAnswer() {
  deliver(false, Json("Command " + command_ + " ended without an answer"));
}

void CallAnswer::succeed(Json value) {
  deliver(true, std::move(value));
}

void CallAnswer::refuse(std::string message) {
  deliver(false, Json(std::move(message)));
}

void CallAnswer::deliver(bool ok, Json value) noexcept {
  // Setting and testing are one step; with a separate read and write, two threads could both
  // answer.
  if (answered_.exchange(true)) return;
  if (!respond_) return;
  // deliver is noexcept and also runs from the destructor, so an exception leaving it would end
  // the program.
  try {
    respond_(ok, std::move(value));
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "answering command %s failed: %s\n", command_.c_str(), e.what());
  } catch (...) {
    (void)std::fprintf(stderr, "answering command %s failed\n", command_.c_str());
  }
}

}  // namespace kiosk
