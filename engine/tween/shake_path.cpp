// Builds a shake's turning points once, when the shake starts, so sampling draws no random numbers.
#include "engine/tween/shake_path.h"

#include <algorithm>
#include <cmath>

namespace eng {

ShakePath::ShakePath(float duration, const Vec3& strength, int vibrato, float randomness,
                     bool fadeOut, Random& random) {
  // At least one swing out and one back, however short the shake.
  const long swings = std::max(2L, std::lround(std::max(0.0f, duration) * std::max(0, vibrato)));
  const float spread = std::clamp(randomness, 0.0f, 180.0f);
  // The first swing may go either way; after that each one heads back across the start.
  const float phase = random.Range(0, 2) == 0 ? 0.0f : 180.0f;
  const long turns = swings - 1;
  points_.reserve(static_cast<std::size_t>(swings));
  for (long i = 0; i < turns; ++i) {
    const float fade = fadeOut ? static_cast<float>(turns - i) / static_cast<float>(turns) : 1.0f;
    Vec3 p;
    for (int axis = 0; axis < 3; ++axis) {
      // A direction `stray` degrees off the axis keeps cos(stray) of the swing along it.
      const float heading = phase + 180.0f * static_cast<float>(i) + random.Range(-spread, spread);
      p[axis] = strength[axis] * fade * std::cos(glm::radians(heading));
    }
    points_.push_back(p);
  }
  points_.push_back(Vec3(0));
}

Vec3 ShakePath::Sample(float t, Ease ease) const {
  const auto n = static_cast<float>(points_.size());
  const float at = std::clamp(t, 0.0f, 1.0f) * n;
  const std::size_t k = std::min(static_cast<std::size_t>(at), points_.size() - 1);
  const Vec3 from = k == 0 ? Vec3(0) : points_[k - 1];
  const Vec3& to = points_[k];
  return from + (to - from) * Evaluate(ease, at - static_cast<float>(k));
}

}  // namespace eng
