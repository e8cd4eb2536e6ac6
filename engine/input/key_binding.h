// Lets a keyboard key or a pad button press and release an object's collider, as a finger on it
// would.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace eng {

/// While `key` (an SDL key name such as "Space" or "Left Shift"), one of `keys` or one of the
/// pad buttons in `pad` (SDL game controller names: "a", "leftshoulder", "lefttrigger") is held,
/// the object counts as pressed: its components get OnPress on the first going down and
/// OnRelease when it comes up.
class KeyBinding : public Component {
 public:
  std::string key;
  /// Further keys that press it too ("Right Shift" beside "Left Shift").
  std::vector<std::string> keys;
  std::vector<std::string> pad;

  /// Whether a key (KEY true) or pad button of that name is one of this binding's.
  bool Binds(const std::string& name, bool isKey) const;
};

}  // namespace eng
