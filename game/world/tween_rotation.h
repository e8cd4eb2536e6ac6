// A steady spin about the object's own z axis.
#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Turns its object by `speed` degrees per 60 Hz frame about its local z axis. The step follows
/// real time, so the spin goes on while the game is paused.
class TweenRotation : public eng::Component {
 public:
  /// Degrees per 60 Hz frame; negative turns clockwise.
  float speed = 0;

  void Update() override;

  static void Describe(eng::TypeBuilder<TweenRotation>& t);
};

}  // namespace skybird
