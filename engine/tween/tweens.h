// Short calls for game code: Tweens::MoveY(obj, 3, 0.5f) finds the tween module of obj's world.
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/tween/tween_handle.h"

namespace eng {

class Component;
class Object;

/// Each call makes the tween in the TweenSystem of the target's (or owner's) world, creating
/// the module on first use; see TweenSystem for what every tween does.
namespace Tweens {

TweenHandle MoveY(Object& target, float endY, float duration, bool snapping = false);
TweenHandle LocalMove(Object& target, const Vec3& end, float duration, bool snapping = false);
TweenHandle LocalMoveY(Object& target, float endY, float duration, bool snapping = false);
TweenHandle Scale(Object& target, float endUniform, float duration);
TweenHandle LocalRotate(Object& target, const Vec3& endEulerDegrees, float duration);
TweenHandle ShakeRotation(Object& target, float duration, const Vec3& strengthDegrees,
                          int vibrato = 10, float randomness = 90, bool fadeOut = true);
/// A float value tween that ends with `owner`.
TweenHandle To(Component& owner, std::function<float()> getter, std::function<void(float)> setter,
               float end, float duration);
TweenHandle To(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
               float end, float duration);
/// An int value tween that ends with `owner`; each step writes the rounded value.
TweenHandle ToInt(Component& owner, std::function<int()> getter, std::function<void(int)> setter,
                  int end, float duration);
TweenHandle ToInt(Object& owner, std::function<int()> getter, std::function<void(int)> setter,
                  int end, float duration);

}  // namespace Tweens
}  // namespace eng
