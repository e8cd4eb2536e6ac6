// The easing formulas: the usual quadratic and back curves, written out by hand.
#include "engine/tween/ease.h"

#include <algorithm>

namespace eng {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2 * t * t;
      const float u = 2 - 2 * t;
      return 1 - u * u / 2;
    }
    case Ease::OutBack: {
      // 1.70158 is the customary overshoot constant: about 10 % past the end.
      constexpr float kOvershoot = 1.70158f;
      const float u = t - 1;
      return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
    }
  }
  return t;
}

}  // namespace eng
