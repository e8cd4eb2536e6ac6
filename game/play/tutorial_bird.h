// Slows the game near the ground during the first seconds of a level, for new players.
#pragma once

#include "engine/core/component.h"

namespace skybird {

/// Tests the height of its own object (usually the bird).
class TutorialBird : public eng::Component {
 public:
  /// Seconds of slow-down left, counted in game time.
  float tutorialTime = 20;

  /// A slow-down so long that it would stop or reverse game time is refused (logged, default).
  void Start() override;
  void Update() override;
};

}  // namespace skybird
