#pragma once
#include <atomic>
#include <string>

#include "app/page_call.hpp"

namespace kiosk {

// A page call's single answer. The first of succeed/refuse is delivered and
// later ones are ignored, from whichever threads they come; a call still
// unanswered when the last holder lets go is answered with an error, so no
// faulty body can leave the page waiting forever.
class CallAnswer {
 public:
  CallAnswer(std::string command, Responder respond);
  ~CallAnswer();
  CallAnswer(const CallAnswer&) = delete;
  CallAnswer& operator=(const CallAnswer&) = delete;

  void succeed(Json value);
  void refuse(std::string message);
  const std::string& command() const { return command_; }

 private:
  void deliver(bool ok, Json value) noexcept;

  std::string command_;
  Responder respond_;
  std::atomic<bool> answered_{false};
};

}  // namespace kiosk
