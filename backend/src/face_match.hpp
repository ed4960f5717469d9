#pragma once
// Nearest registered face by Euclidean distance.
#include <optional>
#include <vector>

#include "common/result.hpp"

namespace content {

inline constexpr std::size_t kDescriptorLength = 128;

// 128 finite numbers, or nothing.
std::optional<std::vector<double>> read_descriptor(const kiosk::Json& value);

struct FaceCandidate {
  std::int64_t user_id;
  std::vector<double> descriptor;
};

// The candidate closest to the probe, when closer than the threshold.
std::optional<std::int64_t> best_match(const std::vector<double>& probe,
                                       const std::vector<const FaceCandidate*>& candidates, double threshold);

}  // namespace content
