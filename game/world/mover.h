// Random vertical bobbing of a decoration about its start height.
#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Moves up or down at moveSpeed (game time) and turns back past startY +- moveDelta; the speed
/// is drawn a little different per object and the range drifts a little at every turn.
class Mover : public eng::Component {
 public:
  /// Units per second; multiplied by a random 0.7 .. 1.25 at start.
  float moveSpeed = 0;
  /// Half-range of the bobbing; multiplied by a random 0.9 .. 1.1 at every turn.
  float moveDelta = 0;
  /// The y at start.
  float startY = 0;
  /// Moving up.
  bool isTopDirection = false;

  void Start() override;
  void Update() override;

  static void Describe(eng::TypeBuilder<Mover>& t);
};

}  // namespace skybird
