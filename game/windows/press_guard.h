// A window's buttons take no press for a moment after it opens.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"

namespace skybird {

/// On a window that opens under the player's finger: the continue offer comes up while the
/// player is still tapping the bird's side of the screen, and a tap meant for the bird must not
/// buy a continue. Every button below this object ignores presses for `seconds` of real time
/// after the window opens (game time is stopped then).
class PressGuard : public eng::Component {
 public:
  /// Real seconds the buttons wait after the window opens.
  float seconds = 0.35f;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(eng::TypeBuilder<PressGuard>& t);

 private:
  eng::Routine Release();
  void Restore();
  /// The buttons held back, to be let go.
  std::vector<eng::Handle<eng::Button>> held_;
};

}  // namespace skybird
