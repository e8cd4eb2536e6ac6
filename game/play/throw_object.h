// Something a ground character throws: a child shown by the character's animation, with its throw.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// On an inactive child of a character. Its own animation has the state "Throw"; it plays it
/// when it is first switched on and whenever the character's Action() shows it again.
class ThrowObject : public eng::Component {
 public:
  /// Its own animation controller, taken at creation.
  eng::Handle<eng::Animator> animator;

  /// Plays "Throw".
  void Play();

  void Awake() override;

  static void Describe(eng::TypeBuilder<ThrowObject>& t);
};

}  // namespace skybird
