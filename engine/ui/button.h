// UI button: a click calls the operations bound to it.
#pragma once

#include "engine/core/hook.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

/// Calls its bindings (content: "onClick") and then its code handlers (`clicked`) on a click
/// while usable.
class Button : public UiSelectable {
 public:
  UiEvent onClick;
  Hook<> clicked;

  void Click() override;
};

}  // namespace eng
