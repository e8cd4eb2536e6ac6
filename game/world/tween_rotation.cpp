// The spin of a prop.
#include "game/world/tween_rotation.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/world/frame_steps.h"

namespace skybird {

// Adds one frame's turn to the rotation the object already has, so the angle builds up from call
// to call and no start or target angle is kept here.
void TweenRotation::Update() {
  transform().Rotate({0, 0, speed * FrameSteps(world().time())});
}

void TweenRotation::Describe(eng::TypeBuilder<TweenRotation>& t) {
  t.field("speed", &TweenRotation::speed);
}

namespace {
const eng::TypeRegistration<TweenRotation> kReg("TweenRotation",
                                                [](auto& t) { TweenRotation::Describe(t); });
}  // namespace

}  // namespace skybird
