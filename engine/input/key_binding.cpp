// Registration of the key binding component.
#include "engine/input/key_binding.h"

#include "engine/core/type_registry.h"

namespace eng {
namespace {
const TypeRegistration<KeyBinding> kReg("KeyBinding",
                                        [](auto& t) { t.field("key", &KeyBinding::key); });
}
}  // namespace eng
