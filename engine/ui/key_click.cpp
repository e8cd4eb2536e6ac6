// Key click: a bound key's release clicks the button on the same object.
#include "engine/ui/key_click.h"

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"

namespace eng {

namespace {
const TypeRegistration<KeyClick> kReg("KeyClick", [](auto&) {});
}  // namespace

void KeyClick::OnRelease() {
  if (Button* button = object().GetComponent<Button>(); button && button->isActiveAndEnabled())
    button->Click();
}

}  // namespace eng
