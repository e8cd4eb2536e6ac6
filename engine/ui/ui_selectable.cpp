// State tint of pressable widgets.
#include "engine/ui/ui_selectable.h"

#include "engine/core/object.h"

namespace eng {

// Chooses the state colour, with unusable winning over pressed, and the graphic it belongs to;
// UiSystem::DrawLayer pairs the two.
Color UiSelectable::StateTint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

const UiGraphic* UiSelectable::tintedGraphic() const {
  if (const UiGraphic* g = targetGraphic.get()) return g;
  return object().GetComponent<UiGraphic>();
}

}  // namespace eng
