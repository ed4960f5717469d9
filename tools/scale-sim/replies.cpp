/*
 * Cuts four-byte requests out of a byte buffer and builds the text that answers them. take_request
 * removes one request per call, so a buffer holding several needs several calls.
 * ScaleState::answer turns each into a reply, and a tare stores an offset that later weight
 * replies subtract from the gross weight.
 */
#include "replies.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace scale_sim {
namespace {

// The explicit length keeps the two NUL bytes, where a plain C string would end.
const std::string weight_frame("CC\0\0", 4);
const std::string tare_frame("EB\0\0", 4);

std::string shortest(double value) {
  char buffer[64];
  // Fixed format without a precision gives the fewest digits that read back the same, with no
  // exponent: 2.50 becomes "2.5".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec == std::errc{} ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

std::optional<Request> take_request(std::string& buffer) {
  std::size_t weight_at = buffer.find(weight_frame);
  std::size_t tare_at = buffer.find(tare_frame);
  // npos is the largest size_t, so the minimum is the earlier match, or the only one.
  std::size_t at = std::min(weight_at, tare_at);
  if (at == std::string::npos) {
    // Keep a tail that may be the start of a request.
    if (buffer.size() > 3) buffer.erase(0, buffer.size() - 3);
    return std::nullopt;
  }
  Request request = (at == weight_at) ? Request::weight : Request::tare;
  buffer.erase(0, at + 4);
  return request;
}

// Only a reference to the options is kept, so they must outlive this object.
ScaleState::ScaleState(const Options& options) : options_(options), last_weight_(options.weight) {}

double ScaleState::gross_weight() {
  if (!options_.control_file.empty()) {
    std::ifstream in(options_.control_file);
    std::string text;
    if (in >> text) {
      double value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // A missing file, or a first word such as "1.5kg" that is not wholly a number, leaves the
      // last good weight standing.
      if (ec == std::errc{} && end == text.data() + text.size()) last_weight_ = value;
    }
  }
  return last_weight_;
}

std::string ScaleState::weight_reply() {
  if (options_.malformed) return "s?? --.- kg\r\n";
  if (options_.non_utf8) return "S \xFF\xFF kg\r\n";
  double net = gross_weight() - tare_offset_;
  // A real scale's zero tracking holds an empty plate at zero; jitter below it would read as a
  // sensor that changed.
  if (options_.noise > 0 && net != 0) {
    std::uniform_real_distribution<double> jitter(-options_.noise, options_.noise);
    net = std::round((net + jitter(random_)) * 1000.0) / 1000.0;
  }
  return "S " + shortest(net) + " kg\r\n";
}

std::optional<std::string> ScaleState::answer(Request request) {
  if (options_.silent) return std::nullopt;
  if (request == Request::weight) return weight_reply();
  // Only the exact text "OK" moves the offset, which is taken from the gross weight without
  // jitter; any other text is sent with the offset unchanged.
  if (options_.tare_reply == "OK") tare_offset_ = gross_weight();
  return options_.tare_reply;
}

}  // namespace scale_sim
