// Endless horizontal scroll of background strips that take turns without a gap.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

class GameController;

/// Scrolls its strips left by `speed` per 60 Hz frame, times the game speed when there is a
/// game controller. With two strips at x 0 and x L, a strip that reaches -L jumps to +L.
/// The step follows real time, so the strips go on moving while the game is paused.
class BackgroundMoving : public eng::Component {
 public:
  /// The strips, laid out left to right.
  std::vector<eng::Handle<eng::Object>> backgrounds;
  /// Distance per 60 Hz frame.
  float speed = 0;
  /// The x of the last strip at start.
  float startPosition = 0;
  /// The level's game controller, or none.
  eng::Handle<GameController> gc;

  void Start() override;
  void Update() override;

  static void Describe(eng::TypeBuilder<BackgroundMoving>& t);
};

}  // namespace skybird
