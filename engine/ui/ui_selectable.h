// Base of the pressable widgets (buttons, toggles): the usable flag and the state tint.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_graphic.h"

namespace eng {

/// A widget that a press and release on it (a click) sets off. The UI system marks it
/// pressed while a press that began on it is held over it, and calls Click on release.
class UiSelectable : public Component {
 public:
  /// Whether keyboard and pad focus may land here. A widget that keys or buttons of its own
  /// already reach can stay out of the focus's way.
  bool navigable = true;
  /// The usable flag: an unusable widget still takes presses (so they do not reach what is
  /// behind it) but does nothing with them, and shows disabledColor.
  bool interactable = true;
  /// The graphic tinted by the state colours; the first image or label on the same object
  /// when none is set.
  Handle<UiGraphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  /// The colour multiplied into the target graphic now.
  Color StateTint() const;
  const UiGraphic* tintedGraphic() const;

  bool pressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }

  /// A press and release on this widget: does its job when usable.
  virtual void Click() = 0;
  /// Widgets that follow a held pointer (sliders) get DragTo on the press and on every move,
  /// with their own frame; the rest only a click on release.
  virtual bool TakesDrag() const { return false; }
  virtual void DragTo(const UiFrame& frame, Vec2 gamePixel) {
    (void)frame;
    (void)gamePixel;
  }
  /// Left (-1) or right (+1) while this widget has the focus; true when it used the step (a
  /// slider moves its value), false to let the focus move on.
  virtual bool Step(int direction) {
    (void)direction;
    return false;
  }

  void OnDisable() override { pressed_ = false; }

  /// Registers the fields every selectable has, for T's registration.
  template <class Builder>
  static void Describe(Builder& t) {
    t.field("interactable", &UiSelectable::interactable);
    t.field("navigable", &UiSelectable::navigable);
    t.field("targetGraphic", &UiSelectable::targetGraphic);
    t.field("normalColor", &UiSelectable::normalColor);
    t.field("pressedColor", &UiSelectable::pressedColor);
    t.field("disabledColor", &UiSelectable::disabledColor);
  }

 private:
  bool pressed_ = false;
};

}  // namespace eng
