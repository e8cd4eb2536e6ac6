// Registration of the key binding component.
#include "engine/input/key_binding.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace eng {
namespace {
// Registers the component's three fields by name and tells, by exact name match, whether a key or
// pad button belongs to a binding.
const TypeRegistration<KeyBinding> kReg("KeyBinding", [](auto& t) {
  t.field("key", &KeyBinding::key);
  t.field("keys", &KeyBinding::keys);
  t.field("pad", &KeyBinding::pad);
});
}  // namespace

bool KeyBinding::Binds(const std::string& name, bool isKey) const {
  const std::vector<std::string>& list = isKey ? keys : pad;
  // The single `key` is skipped for pad buttons.
  if (isKey && key == name) return true;
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace eng
