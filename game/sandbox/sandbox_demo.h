// Small behaviours for the engine's demo scene: they show triggers, routines, tweens and
// delayed calls at work and leave a trace in the log and in dumps.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace skybird {

/// Logs every trigger contact of its object and counts them.
class SandboxTriggerLog : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  int contacts = 0;
  std::string lastOther;
};

/// Ticks once per second of game time, and answers a delayed call after `pingDelay` seconds.
class SandboxTicker : public eng::Component {
 public:
  void Start() override;
  void Ping();
  float pingDelay = 2;
  int ticks = 0;
  bool pinged = false;

 private:
  eng::Routine Tick();
};

/// Bobs its object up and down with a looping tween.
class SandboxBobber : public eng::Component {
 public:
  void Start() override;
  float height = 1;
  float period = 1;
  int loops = -1;
};

/// Turns its object about z (and y when `aboutY` is set) at a steady rate.
class SandboxSpinner : public eng::Component {
 public:
  void Update() override;
  float degreesPerSecond = 90;
  bool aboutY = false;
};

}  // namespace skybird
