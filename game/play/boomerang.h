// The strong man's boomerang: its animation flies it out and back and says when it is back.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace skybird {

class StrongMan;

/// On the boomerang template. Its animation has the state "Fly Back", which the strong man
/// plays to call it back, with an event calling Boom() at the moment it reaches him.
class Boomerang : public eng::Component {
 public:
  /// The boomerang's animation controller, set on the template.
  eng::Handle<eng::Animator> animator;
  /// The thrower, set by his throw routine.
  eng::Handle<StrongMan> strongMan;

  /// Bound to the animation event of the return: tells the thrower it is back.
  void Boom();

  static void Describe(eng::TypeBuilder<Boomerang>& t);
};

}  // namespace skybird
