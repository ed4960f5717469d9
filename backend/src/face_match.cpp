/*
 * Parses a face descriptor from JSON and scans all candidates linearly for the nearest one,
 * comparing plain Euclidean distances.
 */
#include "face_match.hpp"

#include <cmath>
#include <limits>

namespace content {

std::optional<std::vector<double>> read_descriptor(const kiosk::Json& value) {
  if (!value.is_array() || value.size() != kDescriptorLength) return std::nullopt;
  std::vector<double> out;
  out.reserve(kDescriptorLength);
  for (const auto& v : value) {
    if (!v.is_number() || v.is_boolean()) return std::nullopt;
    double d = v.get<double>();
    // A NaN or infinity here would make every distance NaN or infinite, and best_match would then
    // find nobody.
    if (!std::isfinite(d)) return std::nullopt;
    out.push_back(d);
  }
  return out;
}

std::optional<std::int64_t> best_match(const std::vector<double>& probe,
                                       const std::vector<const FaceCandidate*>& candidates, double threshold) {
  std::optional<std::int64_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const FaceCandidate* candidate : candidates) {
    // Equal lengths keep the index below inside both vectors.
    if (candidate->descriptor.size() != probe.size()) continue;
    double sum = 0;
    for (std::size_t i = 0; i < probe.size(); ++i) {
      double d = probe[i] - candidate->descriptor[i];
      sum += d * d;
    }
    double distance = std::sqrt(sum);
    // Both comparisons are strict: with threshold 0.5, distances 0.5, 0.3, 0.3 pick the second
    // candidate, as a tie keeps the earlier one.
    if (distance < threshold && distance < best_distance) {
      best_distance = distance;
      best = candidate->user_id;
    }
  }
  return best;
}

}  // namespace content
