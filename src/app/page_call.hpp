#pragma once
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace kiosk {

// Answers one page call: ok with the result, or failure with a JSON value (in
// this program always a string). Called exactly once, from any thread; the
// shell delivers the answer to the page on its own thread.
using Responder = std::function<void(bool ok, Json value)>;

struct PageCall {
  std::string command;
  // The argument object; nullopt when the page sent a raw bytes payload.
  std::optional<Json> args;
  Responder respond;
};

}  // namespace kiosk
