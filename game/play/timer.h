// The run's two play clocks: game time (follows the time scale) and real time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/singleton.h"

namespace skybird {

/// One per run, in the start-up scene, kept across scene loads and never reset after it
/// starts. The obstacle spawners schedule by GameTime; the advertisement cool-down counts
/// UnscaledGameTime, which keeps running while game time is stopped.
class Timer : public eng::Component, public eng::Singleton<Timer> {
 public:
  /// Seconds of game time since the timer started.
  float GameTime = 0;
  /// Seconds of real time since the timer started.
  float UnscaledGameTime = 0;

  /// UnscaledGameTime of the run's timer, or 0 when there is none (code that runs before the
  /// start-up scene, tests without one).
  static float UnscaledNow();
  /// GameTime of the run's timer, or 0 when there is none.
  static float GameNow();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // The clocks add up in double: a float sum of 1/60 s steps drifts by whole frames within
  // hours. The float fields are what the game reads; a value written into them from outside
  // (content, scripts, tests) is taken over as the new clock reading.
  double game_ = 0;
  double unscaled_ = 0;
};

}  // namespace skybird
