// One running tween: its clock (duration, loops, game or real time), ease, owner and callback.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/handle.h"
#include "engine/tween/ease.h"

namespace eng {

/// The state of one tween. The TweenSystem owns every Tween and steps it each frame; game code
/// holds a TweenHandle instead. What the tween writes is given as an Apply function whose start
/// and end values were captured when the tween was made.
class Tween {
 public:
  /// Writes the tweened property for time fraction t in [0, 1] of the current loop. Apply(0, e)
  /// writes the start values, Apply(1, e) the end values.
  using Apply = std::function<void(float t, Ease ease)>;
  enum class Step { Running, Finished };

  /// `owner` is what the tween belongs to (its target object, or the component that asked);
  /// nullptr binds it to nothing. `duration` in seconds, 0 or more.
  Tween(std::uint64_t id, const Tracked* owner, float duration, Apply apply);

  std::uint64_t id() const { return id_; }
  /// False once the tween finished, was killed, or lost its owner.
  bool active() const { return active_; }
  /// Ends the tween where it stands; its callback never runs.
  void Deactivate() { active_ = false; }
  /// True while the owner exists (always for an unbound tween).
  bool OwnerAlive() const;

  /// Number of plays; -1 plays for ever. Any other count below 1 plays once.
  void SetLoops(int count) { loops_ = count == -1 ? -1 : (count < 1 ? 1 : count); }
  /// Counts real (unscaled) time instead of game time, so it runs on while the game is paused.
  void SetRealTime(bool realTime) { realTime_ = realTime; }
  bool realTime() const { return realTime_; }
  void SetEase(Ease ease) { ease_ = ease; }
  /// Replaces any earlier callback.
  void SetOnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); }
  /// Hands the callback over (leaving none), so it runs at most once.
  std::function<void()> TakeOnComplete();

  /// Moves the clock on by dt seconds and writes the property. Finished once the last loop
  /// reached its end, whose values are then written. A clock that stands still (dt 0, as at time
  /// scale 0) writes nothing after the first step, leaving the property to other writers.
  Step Advance(float dt);

 private:
  std::uint64_t id_;
  HandleId ownerId_;
  bool bound_;
  float duration_;
  Apply apply_;
  std::function<void()> onComplete_;
  Ease ease_ = kDefaultEase;
  int loops_ = 1;
  std::int64_t loopsDone_ = 0;
  double elapsed_ = 0;  // seconds into the current loop
  bool realTime_ = false;
  bool stepped_ = false;
  bool active_ = true;
};

}  // namespace eng
