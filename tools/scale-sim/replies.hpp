#pragma once
#include <optional>
#include <random>
#include <string>

#include "sim_options.hpp"

namespace scale_sim {

enum class Request { weight, tare };

// Takes the next whole request out of BUFFER (bytes before it that form no
// request are dropped); nothing while only part of one has come.
std::optional<Request> take_request(std::string& buffer);

// The scale's state: the tare offset, and the weight source.
class ScaleState {
 public:
  explicit ScaleState(const Options& options);

  // The reply to REQUEST, or nothing when the scale stays silent.
  std::optional<std::string> answer(Request request);

 private:
  double gross_weight();
  std::string weight_reply();

  const Options& options_;
  double last_weight_;
  double tare_offset_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace scale_sim
