// Button clicks.
#include "engine/ui/button.h"

#include "engine/core/type_registry.h"

namespace eng {
namespace {

// Registers the button for content and turns a click into its bound operations, then its code
// handlers, while it is usable.
const TypeRegistration<Button> kReg("Button", [](auto& t) {
  UiSelectable::Describe(t);
  t.field("onClick", &Button::onClick);
  t.op("Click", &Button::Click);
});

}  // namespace

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.Invoke();
  clicked.Invoke();
}

}  // namespace eng
