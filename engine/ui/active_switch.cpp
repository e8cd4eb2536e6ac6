// Show / hide operations for buttons.
#include "engine/ui/active_switch.h"

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace eng {

namespace {
// Exposes showing and hiding an object as named operations that content can bind.
const TypeRegistration<ActiveSwitch> kReg("ActiveSwitch", [](auto& t) {
  t.field("target", &ActiveSwitch::target);
  t.op("Show", &ActiveSwitch::Show);
  t.op("Hide", &ActiveSwitch::Hide);
});
}  // namespace

Object& ActiveSwitch::Target() const {
  Object* o = target.get();
  // With no target to reach, the operations act on the component's own object.
  return o ? *o : object();
}

void ActiveSwitch::Show() {
  Target().SetActive(true);
}

void ActiveSwitch::Hide() {
  Target().SetActive(false);
}

}  // namespace eng
