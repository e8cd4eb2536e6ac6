// Lets a keyboard key press and release an object's collider, as a finger on it would.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace eng {

/// While `key` (an SDL key name such as "Space" or "Left Shift") is held, the object counts
/// as pressed: its components get OnPress on key down and OnRelease on key up.
class KeyBinding : public Component {
 public:
  std::string key;
};

}  // namespace eng
