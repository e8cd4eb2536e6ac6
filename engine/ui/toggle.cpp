// Toggle state and pictures.
#include "engine/ui/toggle.h"

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

// Holds one on/off flag and pushes it to the pictures through ShowState. Click goes through
// setIsOn, which stores, shows, then notifies. Before Awake a value is only stored; Awake then
// shows it without notifying.
const TypeRegistration<Toggle> kReg("Toggle", [](auto& t) {
  UiSelectable::Describe(t);
  t.property("isOn", &Toggle::isOn, &Toggle::setIsOn);
  t.field("onGraphic", &Toggle::onGraphic);
  t.field("offGraphic", &Toggle::offGraphic);
  t.field("image", &Toggle::image);
  t.field("onSprite", &Toggle::onSprite);
  t.field("offSprite", &Toggle::offSprite);
  t.field("onValueChanged", &Toggle::onValueChanged);
  t.op("Click", &Toggle::Click);
});

}  // namespace

void Toggle::Awake() {
  awake_ = true;
  ShowState();
}

void Toggle::setIsOn(bool on) {
  const bool changed = on != isOn_;
  isOn_ = on;
  if (!awake_) return;
  ShowState();
  if (!changed) return;
  // Listeners run last, content bindings before code handlers, so they find isOn() and the
  // pictures already updated.
  onValueChanged.Invoke(on);
  valueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (awake_) ShowState();
}

void Toggle::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  setIsOn(!isOn_);
}

void Toggle::ShowState() {
  if (Object* o = onGraphic.get()) o->SetActive(isOn_);
  if (Object* o = offGraphic.get()) o->SetActive(!isOn_);
  if (Image* i = image.get()) {
    const Asset<Sprite>& s = isOn_ ? onSprite : offSprite;
    // An unset sprite leaves the image's current one in place.
    if (s) i->sprite = s;
  }
}

}  // namespace eng
