// The scale pulse: a stepped routine that mixes the local scale between two scales.
#include "game/world/tween_scale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace skybird {

// Drives a scale pulse from a routine that lives as long as the component is enabled. OnEnable
// takes the placed scale, lets MakeTweenOnce work out the step sizes and starts Pulse, which mixes
// between the two scales; OnDisable stops it. Pulse reads isGrow and step_ afresh on each pass, so
// MakeTweenOnce can redirect a running pulse.
void TweenScale::Start() {
  transform().setLocalScale(Shown(from));
}

void TweenScale::MakeTweenOnce() {
  transform().setLocalScale(Shown(from));
  isGrow = true;
  float pace = speed;
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(pace > 0) || !std::isfinite(pace)) {
    // A zero pace would make every step infinite and the pulse a flicker; pulse at 1 instead.
    eng::Log::Warning("TweenScale on '" + object().path() + "': speed " + std::to_string(speed) +
                      " is not a positive number; pulsing at speed 1");
    pace = 1;
  }
  // Speed 2 gives steps of 0.05 every 0.2 s: 20 steps, about 4 s.
  step_ = 0.1f / pace;
  timestep_ = pace / 10;
}

void TweenScale::OnEnable() {
  // Taken once only: at a later enable the local scale may be one the pulse has set.
  if (isRelative && !baseTaken_) {
    baseScale = transform().localScale();
    baseTaken_ = true;
  }
  // Must come before Pulse, which starts its counter at step_.
  MakeTweenOnce();
  tweenDO_ = StartRoutine(Pulse());
}

void TweenScale::OnDisable() {
  if (tweenDO_) StopRoutine(tweenDO_);
  tweenDO_ = {};
}

eng::Routine TweenScale::Pulse() {
  float c = step_;
  while (true) {
    // Without looping, c keeps falling below 0 after the way back; the clamp then holds `from`.
    const float mix = std::clamp(c, 0.0f, 1.0f);
    transform().setLocalScale(Shown(from + (to - from) * mix));
    if (isGrow) {
      c += step_;
    } else {
      // A half pulse ends at its first turn, one step short of `to`.
      if (isPlayHalf) co_return;
      c -= step_;
    }
    co_await eng::WaitSeconds(timestep_);
    if (c <= 0 && isLooping) {
      c = step_;
      isGrow = true;
    } else if (c >= 1) {
      // With a step of 0.1 the turn resumes at 0.9, so a mix of 1 isn't shown.
      c = 1 - step_;
      isGrow = false;
    }
  }
}

void TweenScale::ignoreTweenDO(long long) {
  eng::Log::Warning("TweenScale on '" + object().path() +
                    "': field 'tweenDO' names a running routine and cannot be set");
}

void TweenScale::Describe(eng::TypeBuilder<TweenScale>& t) {
  t.field("from", &TweenScale::from);
  t.field("to", &TweenScale::to);
  t.field("speed", &TweenScale::speed);
  t.field("isPlayHalf", &TweenScale::isPlayHalf);
  t.field("isGrow", &TweenScale::isGrow);
  t.field("isLooping", &TweenScale::isLooping);
  t.field("isRelative", &TweenScale::isRelative);
  t.field("baseScale", &TweenScale::baseScale);
  t.property("tweenDO", &TweenScale::tweenDOId, &TweenScale::ignoreTweenDO);
  t.field("step", &TweenScale::step_);
  t.field("timestep", &TweenScale::timestep_);
  t.op("MakeTweenOnce", &TweenScale::MakeTweenOnce);
}

namespace {
const eng::TypeRegistration<TweenScale> kReg("TweenScale",
                                             [](auto& t) { TweenScale::Describe(t); });
}  // namespace

}  // namespace skybird
