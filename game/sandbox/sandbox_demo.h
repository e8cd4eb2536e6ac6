// Small behaviours for the engine's demo scene: they show triggers, routines, tweens and
// delayed calls at work and leave a trace in the log and in dumps.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/template.h"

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

/// Counts the animation events that reach it.
class SandboxBeat : public eng::Component {
 public:
  void Beat();
  int beats = 0;
};

/// Drops a copy of `item` every `interval` seconds of game time; each copy goes after
/// `lifetime` seconds.
class SandboxDropper : public eng::Component {
 public:
  void Start() override;
  eng::TemplateRef item;
  float interval = 2;
  float lifetime = 3;
  int dropped = 0;

 private:
  eng::Routine Drop();
};

}  // namespace skybird
