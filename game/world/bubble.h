// The bubble: a shield around the bird.
#pragma once

#include "game/world/bonus.h"

namespace skybird {

/// While worn the bird ignores hazards and obstacles take none of its ammunition, and its
/// gravity factor is divided by 1.3. Bubbles add up: the shield holds until the last one ends,
/// though the bird's own collision flag comes back when the first one ends.
class Bubble : public Bonus {
 public:
  /// The flight set-up, and a glide five times as fast as the sunglasses'.
  void Start() override;

 protected:
  void OnCollision() override;
  void Destroy() override;
};

}  // namespace skybird
