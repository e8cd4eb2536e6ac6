// UI slider: a value between two ends, set by dragging along it or stepping with keys or a pad.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/hook.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

class Image;
struct UiFrame;
class UiRect;

/// A horizontal slider. A press on it puts the value under the pointer, and dragging moves it;
/// a focused slider steps by `step` with left and right. The value shows as `fill` (a
/// FilledHorizontal image whose fill amount is the value's place between the ends) and as
/// `handle`, a child rectangle whose anchors follow that place. A change calls the bindings of
/// onValueChanged (a one-argument operation gets the new value) and then `valueChanged`.
class Slider : public UiSelectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  /// What one step of a key or the d-pad adds or takes; at least a hundredth of the range.
  float step = 0.1f;
  Handle<Image> fill;
  Handle<UiRect> handle;
  UiEvent onValueChanged;
  Hook<float> valueChanged;

  float value() const { return value_; }
  /// Clamped to the ends; shows the new value and, when it changed, tells the listeners. Values
  /// set from content before the slider is created tell nobody.
  void setValue(float v);
  void SetValueWithoutNotify(float v);
  /// The value's place between the ends, 0 to 1.
  float normalizedValue() const;

  /// Sliders do nothing on a click: pressing already moved them.
  void Click() override {}
  bool TakesDrag() const override { return true; }
  void DragTo(const UiFrame& frame, Vec2 gamePixel) override;
  bool Step(int direction) override;

  void Awake() override;
  void OnEnable() override { ShowValue(); }

 private:
  void ShowValue();
  float Clamp(float v) const;
  float value_ = 1;
  bool awake_ = false;
};

}  // namespace eng
