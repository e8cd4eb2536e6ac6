// A hint that names the controls the player uses: "Tap", "Click", "Press Space", "Press A".
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/device/system_language.h"
#include "engine/input/input_system.h"

namespace skybird {

class Localization;

/// Sits on a localized label beside its Localization, which carries the words for touch. The
/// words for the other controls are Localizations of their own (on hidden objects, so they are
/// never drawn); an empty one leaves the touch words. The label follows the control the player
/// used last (touch, mouse, keyboard or pad) from frame to frame, in the labels' language.
class ControlHint : public eng::Component {
 public:
  eng::Handle<Localization> mouse;
  eng::Handle<Localization> keys;
  eng::Handle<Localization> pad;

  /// The words this label shows for LANGUAGE with the control used last.
  const std::string& WordsFor(eng::Language language) const;

  void Start() override { Show(); }
  void Update() override { Show(); }

  static void Describe(eng::TypeBuilder<ControlHint>& t);

 private:
  eng::InputSystem::Control Control() const;
  void Show();
};

}  // namespace skybird
