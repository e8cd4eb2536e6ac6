// One-shot, half or endless pulse of an object's local scale between two scales, in fixed steps.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Pulses its object's local scale from `from` towards `to` and back. The HUD restarts the
/// pulse of the ammunition count with MakeTweenOnce() whenever the count is shown again.
class TweenScale : public eng::Component {
 public:
  /// The resting scale, shown at start and after every reset.
  eng::Vec3 from{1, 1, 1};
  /// The far end of the pulse.
  eng::Vec3 to{1, 1, 1};
  /// Pace: a half pulse lasts about speed x speed seconds. Must not be 0.
  float speed = 1;
  /// Grow once and stop at the first turn.
  bool isPlayHalf = false;
  /// Direction of the running pulse: true while growing towards `to`.
  bool isGrow = true;
  /// Go back and forth for ever.
  bool isLooping = false;
  /// `from` and `to` are factors of the scale the object was placed with (taken when it first
  /// becomes active), so a copy placed at any size pulses around its own size.
  bool isRelative = false;
  /// The placed scale that a relative pulse multiplies; (1, 1, 1) until it is taken.
  eng::Vec3 baseScale{1, 1, 1};

  /// Shows `from` again and turns the running pulse back to growing; the routine's counter is
  /// left where it is, so the next step climbs from there.
  void MakeTweenOnce();

  /// The running pulse routine, if one was started.
  eng::RoutineHandle tweenDO() const { return tweenDO_; }
  /// Change of the mix factor per step and seconds between steps, set by MakeTweenOnce().
  float step() const { return step_; }
  float timestep() const { return timestep_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(eng::TypeBuilder<TweenScale>& t);

 private:
  eng::Routine Pulse();
  /// A scale of the pulse as shown: times the placed scale when the pulse is relative.
  eng::Vec3 Shown(const eng::Vec3& v) const { return isRelative ? v * baseScale : v; }
  long long tweenDOId() const { return static_cast<long long>(tweenDO_.id); }
  void ignoreTweenDO(long long value);

  eng::RoutineHandle tweenDO_;
  float step_ = 0.1f;
  float timestep_ = 0.1f;
  bool baseTaken_ = false;
};

}  // namespace skybird
