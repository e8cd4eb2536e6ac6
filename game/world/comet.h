// A comet: an obstacle whose crossing of the sky comes from its template.
#pragma once

#include "game/world/barrier.h"

namespace skybird {

/// Its way across the sky is the template's own (an animation or a body's velocity); the
/// component adds the obstacle rules and the spin of its head.
class Comet : public Barrier {
 public:
  /// The base frame step (the spin) and nothing else.
  void Update() override;
};

}  // namespace skybird
