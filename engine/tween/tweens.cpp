// The Tweens facade: each call forwards to the TweenSystem of the object's world.
#include "engine/tween/tweens.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace eng::Tweens {

namespace {
// Lets game code start a tween from an object or component alone. Each call looks up the
// TweenSystem of that object's world, which is created if it does not exist yet, and passes its
// arguments on unchanged. Nothing is stored here, so tweens in different worlds stay apart and
// each is stepped by its own world.
TweenSystem& SystemOf(const Object& o) {
  return o.world().EnsureSubsystem<TweenSystem>();
}
}  // namespace

TweenHandle MoveY(Object& target, float endY, float duration, bool snapping) {
  return SystemOf(target).MoveY(target, endY, duration, snapping);
}

TweenHandle LocalMove(Object& target, const Vec3& end, float duration, bool snapping) {
  return SystemOf(target).LocalMove(target, end, duration, snapping);
}

TweenHandle LocalMoveY(Object& target, float endY, float duration, bool snapping) {
  return SystemOf(target).LocalMoveY(target, endY, duration, snapping);
}

TweenHandle Scale(Object& target, float endUniform, float duration) {
  return SystemOf(target).Scale(target, endUniform, duration);
}

TweenHandle LocalRotate(Object& target, const Vec3& endEulerDegrees, float duration) {
  return SystemOf(target).LocalRotate(target, endEulerDegrees, duration);
}

TweenHandle ShakeRotation(Object& target, float duration, const Vec3& strengthDegrees, int vibrato,
                          float randomness, bool fadeOut) {
  return SystemOf(target).ShakeRotation(target, duration, strengthDegrees, vibrato, randomness,
                                        fadeOut);
}

TweenHandle To(Component& owner, std::function<float()> getter, std::function<void(float)> setter,
               float end, float duration) {
  // The component itself is the owner, not its object, so the tween ends with the component even
  // if the object lives on. The object serves only to find the world.
  return SystemOf(owner.object()).To(&owner, std::move(getter), std::move(setter), end, duration);
}

TweenHandle To(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
               float end, float duration) {
  // Here the tween is tied to the object, so it outlasts any single component on it.
  return SystemOf(owner).To(&owner, std::move(getter), std::move(setter), end, duration);
}

TweenHandle ToInt(Component& owner, std::function<int()> getter, std::function<void(int)> setter,
                  int end, float duration) {
  // As in To, the lifetime follows the component while the world comes from its object.
  return SystemOf(owner.object())
      .ToInt(&owner, std::move(getter), std::move(setter), end, duration);
}

TweenHandle ToInt(Object& owner, std::function<int()> getter, std::function<void(int)> setter,
                  int end, float duration) {
  return SystemOf(owner).ToInt(&owner, std::move(getter), std::move(setter), end, duration);
}

}  // namespace eng::Tweens
