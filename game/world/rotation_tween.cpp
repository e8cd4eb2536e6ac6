// The swing of a prop, one tween per leg.
#include "game/world/rotation_tween.h"

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/tween/tweens.h"

namespace skybird {

// Swings an object for ever between two angles by letting the end of each tween start the opposite
// one. A rotate of 30 gives legs to +15 and -15.
void RotationTween::Start() {
  rotateReal = rotate / 2.0f;
  SwingOneWay();
}

void RotationTween::SwingOneWay() {
  // The callback holds a handle instead of a raw pointer, so if the component is gone when the leg
  // ends, the test fails and the swing stops.
  const eng::Handle<RotationTween> self(this);
  eng::Tweens::LocalRotate(object(), rotateReal, kLegTime).OnComplete([self] {
    if (self) self->SwingOtherWay();
  });
}

void RotationTween::SwingOtherWay() {
  const eng::Handle<RotationTween> self(this);
  eng::Tweens::LocalRotate(object(), -rotateReal, kLegTime).OnComplete([self] {
    if (self) self->SwingOneWay();
  });
}

void RotationTween::Describe(eng::TypeBuilder<RotationTween>& t) {
  t.field("rotate", &RotationTween::rotate);
  t.field("rotateReal", &RotationTween::rotateReal);
}

namespace {
const eng::TypeRegistration<RotationTween> kReg("RotationTween",
                                                [](auto& t) { RotationTween::Describe(t); });
}  // namespace

}  // namespace skybird
