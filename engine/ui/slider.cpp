// Slider value, pictures and pointer dragging.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

const TypeRegistration<Slider> kReg("Slider", [](auto& t) {
  UiSelectable::Describe(t);
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("step", &Slider::step);
  // Loading goes through setValue, which clamps against the ends as they stand at that moment;
  // Awake clamps once more.
  t.property("value", &Slider::value, &Slider::setValue);
  t.field("fill", &Slider::fill);
  t.field("handle", &Slider::handle);
  t.field("onValueChanged", &Slider::onValueChanged);
});

}  // namespace

float Slider::Clamp(float v) const {
  // NaN would slip through std::clamp; either infinity also lands on minValue.
  if (!std::isfinite(v)) v = minValue;
  // std::clamp needs its bounds in order, and content may give reversed ends.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(v, lo, hi);
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (range == 0) return 0;
  // Both differences keep their sign, so reversed ends work: from 10 to 0, a value of 7 gives -3 /
  // -10 = 0.3.
  return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::Awake() {
  awake_ = true;
  value_ = Clamp(value_);
  ShowValue();
}

void Slider::setValue(float v) {
  v = Clamp(v);
  const bool changed = v != value_;
  value_ = v;
  if (!awake_) return;
  ShowValue();
  // Compared after clamping, so pushing past an end the value already rests on notifies nobody.
  if (!changed) return;
  onValueChanged.Invoke(value_);
  valueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  if (awake_) ShowValue();
}

void Slider::DragTo(const UiFrame& frame, Vec2 gamePixel) {
  if (!interactable || !isActiveAndEnabled()) return;
  const auto local = frame.ToLocal(gamePixel);
  const float width = frame.max.x - frame.min.x;
  if (!local || width <= 0) return;
  const float t = std::clamp((local->x - frame.min.x) / width, 0.0f, 1.0f);
  setValue(minValue + t * (maxValue - minValue));
}

bool Slider::Step(int direction) {
  if (!interactable || !isActiveAndEnabled()) return false;
  const float range = std::abs(maxValue - minValue);
  const float s = std::max(std::abs(step), range / 100);
  // Steps land on whole multiples, so a value dragged to 0.47 steps to 0.5 and 0.4.
  const float steps = (value_ - minValue) / s;
  // The 1e-3 absorbs float noise: 0.3 at step 0.1 may divide to 2.9999998, whose plain floor plus
  // 1 would give 3 again and leave the slider stuck.
  const float next = direction > 0 ? std::floor(steps + 1e-3f) + 1 : std::ceil(steps - 1e-3f) - 1;
  setValue(minValue + next * s * (maxValue >= minValue ? 1.0f : -1.0f));
  // True even at an end, so UiSystem::Navigate keeps focus here instead of moving it sideways.
  return true;
}

void Slider::ShowValue() {
  const float t = normalizedValue();
  if (Image* f = fill.get()) f->setFillAmount(t);
  if (UiRect* h = handle.get()) {
    h->anchorMin.x = t;
    h->anchorMax.x = t;
  }
}

}  // namespace eng
