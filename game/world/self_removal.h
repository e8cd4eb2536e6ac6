// Lets a copy's own animation remove it: an event calls Remove() once the copy has done its part.
#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// For copies that no rule removes (the strong man's boomerang after its return): the copy's
/// animation calls Remove() at its end, so none pile up over a long attempt.
class SelfRemoval : public eng::Component {
 public:
  /// Seconds of game time between Remove() and the removal; 0 removes it at the end of the frame.
  float delay = 0;

  /// Removes the object `delay` seconds of game time from now.
  void Remove();

  static void Describe(eng::TypeBuilder<SelfRemoval>& t);
};

}  // namespace skybird
