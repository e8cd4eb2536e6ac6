// Lets a key bound to a button (a KeyBinding beside it) click it, as a tap would.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// On a button with a KeyBinding: letting the bound key go clicks the button (a keypad on the
/// screen takes a keyboard's digits so). The binding presses only while the object is active.
class KeyClick : public Component {
 public:
  void OnRelease() override;
};

}  // namespace eng
