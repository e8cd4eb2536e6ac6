// A caller's light reference to a running tween: set it up, kill it, ask whether it still runs.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/handle.h"
#include "engine/tween/ease.h"

namespace eng {

class Tween;
class TweenSystem;

/// Names one tween by id. Copies name the same tween. Every call is safe at any time: once the
/// tween has ended (finished, killed, lost its target) or its world has gone, the setters do
/// nothing and IsActive() is false. The setters return the handle so they chain:
///   Tweens::MoveY(obj, 3, 0.5f).SetLoops(2).OnComplete([] { ... });
class TweenHandle {
 public:
  TweenHandle() = default;

  /// Number of plays; each restarts from the start values. -1 plays for ever (no completion);
  /// other counts below 1 play once.
  TweenHandle SetLoops(int count) const;
  /// Runs once, after the last loop has reached its end. Replaces an earlier callback. It never
  /// runs for a tween that is killed or whose target or owner is gone.
  TweenHandle OnComplete(std::function<void()> callback) const;
  /// Counts real time, so the tween goes on while the time scale is 0.
  TweenHandle SetRealTime(bool realTime = true) const;
  /// Shapes the progress; tweens start with kDefaultEase (OutQuad).
  TweenHandle SetEase(Ease ease) const;
  /// Ends the tween where it stands, without its callback.
  void Kill() const;
  bool IsActive() const;

 private:
  friend class TweenSystem;
  TweenHandle(TweenSystem* system, std::uint64_t id);
  Tween* Find() const;

  TweenSystem* system_ = nullptr;
  HandleId systemId_;
  std::uint64_t id_ = 0;
};

}  // namespace eng
