// The swings of a rotation shake: random turning points of falling strength that end at rest.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/tween/ease.h"

namespace eng {

/// Offsets (Euler degrees) a shake passes through. It makes about `vibrato` swings per second,
/// each roughly reversing the one before; `randomness` (degrees, 0 to 180) is how far a swing's
/// direction may stray from an exact reversal, so 0 gives a clean back-and-forth at full strength
/// and 180 any direction. No axis ever goes past its strength. With fadeOut the swings shrink
/// evenly toward the end; the last swing always returns to zero.
class ShakePath {
 public:
  ShakePath(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut,
            Random& random);

  /// Offset at time fraction t in [0, 1]; zero at 0 and exactly zero at 1. Each swing from one
  /// turning point to the next is shaped by `ease`.
  Vec3 Sample(float t, Ease ease) const;

  /// The turning points in order; the last one is zero.
  const std::vector<Vec3>& points() const { return points_; }

 private:
  std::vector<Vec3> points_;
};

}  // namespace eng
