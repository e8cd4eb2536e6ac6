// The frame's clocks: game time (scaled, capped) and real time (unscaled).
#pragma once

#include <cstdint>

namespace eng {

struct Time {
  /// Fixed physics step, seconds of game time.
  static constexpr float kFixedDeltaTime = 0.02f;
  /// Longest real frame time that counts as game time; a stall does not leap the game ahead.
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  /// Global time scale; 0 pauses game time, physics, game-time waits and tweens.
  float timeScale = 1;
  /// This frame's game time: min(real frame time, 1/3 s) x timeScale. Inside FixedUpdate it
  /// reads as the fixed step.
  float deltaTime = 0;
  /// This frame's real time, unscaled and uncapped.
  float unscaledDeltaTime = 0;
  /// Game seconds since the world began.
  double time = 0;
  /// Real seconds since the world began.
  double realTime = 0;
  /// Frames begun since the world began (the first frame is 1).
  std::uint64_t frameCount = 0;
  /// Physics steps taken since the world began.
  std::uint64_t physicsSteps = 0;
  /// True while physics-step hooks run.
  bool inFixedStep = false;
};

}  // namespace eng
