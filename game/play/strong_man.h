// The strong man: stops to throw his boomerang, walks on, and catches it or is knocked down by it.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/physics/capsule_collider_2d.h"
#include "game/play/character.h"

namespace skybird {

class Boomerang;

/// A Character whose throwTemplate is the template of his boomerang. At x 14 he strikes and
/// throws it, walks on slower without it, and at x -5 calls it back; at its return he catches
/// it and walks on at twice the speed, or, if a dropping hit him meanwhile, it knocks him down.
class StrongMan : public Character {
 public:
  /// The Boomerang of the thrown copy.
  eng::Handle<Boomerang> boomerang;
  /// The capsule collider on his own object, the one droppings touch; off after the return.
  eng::Handle<eng::CapsuleCollider2D> collider;

  /// The character's start, then the throw routine, then the collider.
  void Start() override;
  /// The throw routine.
  virtual eng::Routine ThrowBoomerang();
  /// The boomerang is back: called by Boomerang::Boom().
  virtual void BackEvent();
  /// The catch routine.
  virtual eng::Routine Catch();

  /// Where he throws, where a late throw slows him again, and where he calls the boomerang back.
  static constexpr float kThrowX = 14;
  static constexpr float kLateThrowX = -3.5f;
  static constexpr float kCallBackX = -5;

  static void Describe(eng::TypeBuilder<StrongMan>& t);
};

}  // namespace skybird
