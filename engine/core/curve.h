// Authored curves: keyframes with tangents, evaluated by cubic Hermite, clamped at both ends.
#pragma once

#include <vector>

namespace eng {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   ///< slope arriving at this key
  float outTangent = 0;  ///< slope leaving this key
};

/// A curve through keys sorted by time. Before the first key it holds the first value, after
/// the last key the last value; an empty curve is 0 everywhere.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace eng
