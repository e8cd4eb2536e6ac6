// The cap: fire mode, shots that push the bird without spending ammunition.
#pragma once

#include "game/world/bonus.h"

namespace skybird {

/// While worn, shots push the bird and show the flame but spend nothing and drop nothing.
/// Caps add up: fire mode lasts until the last one ends; each end hides the flame.
class Kepka : public Bonus {
 public:
  /// The flight set-up, and a glide five times as fast as the sunglasses'.
  void Start() override;

 protected:
  void OnCollision() override;
  void Destroy() override;
};

}  // namespace skybird
