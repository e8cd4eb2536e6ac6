// An endless swing of the object's local rotation between +half and -half of `rotate`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Swings to rotate / 2 over one second, then to -rotate / 2 over one second, and so on, each
/// leg a rotation tween with the tweening library's default easing (game time).
class RotationTween : public eng::Component {
 public:
  /// Full swing, Euler degrees.
  eng::Vec3 rotate{0, 0, 0};
  /// Half of `rotate`: the far end of each leg, set at start.
  eng::Vec3 rotateReal{0, 0, 0};

  void Start() override;

  /// Seconds of one leg of the swing.
  static constexpr float kLegTime = 1;

  static void Describe(eng::TypeBuilder<RotationTween>& t);

 private:
  void SwingOneWay();
  void SwingOtherWay();
};

}  // namespace skybird
