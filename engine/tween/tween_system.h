// The tween module: makes tweens of transforms and values and steps them once per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/subsystem.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_handle.h"

namespace eng {

class Object;
class World;

/// Owns every running tween of one world; reach it with world.EnsureSubsystem<TweenSystem>() or
/// through the Tweens facade. The world is passed to LateFrame; the module keeps no pointer to it.
///
/// Contract of every tween made here:
/// - Start values are read when the tween is made, not when it first steps; the end values are
///   fixed then too. Each loop restarts from those start values.
/// - Tweens step in frame phase 5 (LateFrame), in the order they were made, by the frame's game
///   time (or its real time after SetRealTime). A tween made before that phase in a frame steps
///   in the same frame; one made during it (in a callback) steps from the next frame.
/// - Nothing stops a running tween when another starts on the same property: both run, and the
///   one made later writes last each frame, so its value is the one that shows.
/// - A tween ends silently, without its callback, once its target (or owner) is gone.
/// - Duration 0 writes the end values at the next step and completes.
/// - Snapping rounds the written position to whole units.
class TweenSystem : public Subsystem, public Tracked {
 public:
  explicit TweenSystem(World& world);

  /// World height of `target` to endY; x and z are left as they are at each step.
  TweenHandle MoveY(Object& target, float endY, float duration, bool snapping = false);
  /// Local position of `target` to `end`.
  TweenHandle LocalMove(Object& target, const Vec3& end, float duration, bool snapping = false);
  /// Local y of `target` to endY; local x and z are left as they are at each step.
  TweenHandle LocalMoveY(Object& target, float endY, float duration, bool snapping = false);
  /// Local scale of `target` to the uniform scale (endUniform, endUniform, endUniform).
  TweenHandle Scale(Object& target, float endUniform, float duration);
  /// Local rotation of `target` to the Euler angles `endEulerDegrees`, turning the short way
  /// round (a tween from 15 to -15 degrees about z passes through 0).
  TweenHandle LocalRotate(Object& target, const Vec3& endEulerDegrees, float duration);
  /// Shakes the local rotation of `target` about the rotation it has now: about `vibrato` swings
  /// per second, up to `strengthDegrees` per axis, direction spread by `randomness` degrees
  /// (0..180), shrinking toward the end when fadeOut. Ends exactly on the start rotation. The ease
  /// shapes each swing. Draws its randomness from random() when it is made.
  TweenHandle ShakeRotation(Object& target, float duration, const Vec3& strengthDegrees,
                            int vibrato = 10, float randomness = 90, bool fadeOut = true);
  /// A float read by `getter` (once, now) and written by `setter` at every step. Ends with
  /// `owner` (e.g. the component that asked, whose state the functions reach); nullptr binds it
  /// to nothing, so it runs to its end whatever goes.
  TweenHandle To(const Tracked* owner, std::function<float()> getter,
                 std::function<void(float)> setter, float end, float duration);
  /// As To, for an int: each step writes the eased value rounded to the nearest integer.
  TweenHandle ToInt(const Tracked* owner, std::function<int()> getter,
                    std::function<void(int)> setter, int end, float duration);

  /// The draws of shakes. Kept apart from the world's Random so that a cosmetic shake never
  /// shifts the game's own draws (spawns, names) in a seeded run; starts from seed 1.
  Random& random() { return random_; }

  /// Tweens made and not yet ended (a tween whose owner went counts until its next step).
  std::size_t activeCount() const;

  void LateFrame(World& world) override;

 private:
  friend class TweenHandle;
  Tween* Find(std::uint64_t id) const;
  TweenHandle Add(const Tracked* owner, float duration, Tween::Apply apply);

  std::vector<std::unique_ptr<Tween>> tweens_;  // ascending ids: creation order is step order
  std::uint64_t nextId_ = 1;
  Random random_{1};
};

}  // namespace eng
