// The balance bot: plays the loaded level through the press areas, as a player would.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/core/math.h"

namespace eng {
class World;
class Object;
}  // namespace eng

namespace skybird {

/// What the bot's hands reach: the pointer on an object and a keyboard key, routed by the
/// input system like a player's.
class BotHands {
 public:
  virtual ~BotHands() = default;
  virtual void Press(eng::Object& o) = 0;
  virtual void Release(eng::Object& o) = 0;
  virtual void Key(const std::string& key, bool down) = 0;
};

/// How the bot plays (bot.cpp): Skilled looks ahead and taps at the top of each rise; Hold holds
/// both press areas from the end of the count-down, as a player who has not learnt the game yet,
/// so the balance table can tell what skill is worth.
enum class BotPolicy { Skilled, Hold, Beat };

/// One level attempt played by the policy described in bot.cpp. Call Step once before every
/// frame; it looks at the world as it is after the previous frame and queues its input for
/// the next one.
class Bot {
 public:
  explicit Bot(BotHands& hands, BotPolicy policy = BotPolicy::Skilled)
      : hands_(hands), policy_(policy) {}

  BotPolicy policy() const { return policy_; }

  void Step(eng::World& world);

  /// The result window is up: the attempt is over.
  bool finished() const { return finished_; }
  /// The level's bird was seen and the bot began to play.
  bool started() const { return started_; }
  /// Highest bird height seen during the attempt (world units).
  float maxHeight() const { return maxHeight_; }
  /// Game seconds from the end of the count-down to the end of the attempt (or now).
  double attemptSeconds() const { return endTime_ - goTime_; }
  /// Taps on the main press area.
  int taps() const { return taps_; }
  /// Game time at which the bot first saw the level's bird.
  double levelStartTime() const { return levelStart_; }

 private:
  /// Something with a collider near the bird, as last seen.
  struct Seen {
    eng::Vec2 centre{0, 0};
    eng::Vec2 half{0, 0};
    eng::Vec2 velocity{0, 0};
    double seenAt = 0;
    float cost = 0;
  };

  void Play(eng::World& world, eng::Object& bird);
  /// The Hold and Beat policies' frame: the boost held, the main area held (Hold) or tapped at
  /// a steady beat (Beat), until the ammunition has been out for a while.
  void Naive(eng::World& world, eng::Object* main, int ammo);
  void Look(eng::World& world, eng::Object& bird);
  void Learn(double now, float vy, float& accel);
  float PlanCost(float wait, bool boost, float y, float vy, int ammo) const;
  void EndAttempt(eng::World& world);

  BotHands& hands_;
  BotPolicy policy_;
  bool mainHeld_ = false;  // the Hold policy's press on the main area
  bool started_ = false;
  bool playing_ = false;
  bool finished_ = false;
  bool boostHeld_ = false;
  std::string boostKey_;
  double levelStart_ = 0;
  double goTime_ = 0;
  double endTime_ = 0;
  float maxHeight_ = -1e9f;
  int taps_ = 0;

  // The bird, as seen.
  eng::Vec2 birdPos_{0, 0};
  eng::Vec2 birdHalf_{0.5f, 0.5f};
  /// Learnt from the bird's flight: its acceleration while coasting, with the boost held and
  /// without, and its climb speed just after a tap.
  float boostAccel_ = -4;
  float coastAccel_ = -14;
  double now_ = 0;
  float kickSpeed_ = 12;
  bool tappedLastFrame_ = false;
  double lastTap_ = -1e9;
  /// Game time since which the ammunition shown has been 0 (negative: it is not).
  double dryAt_ = -1;
  float kickSample_ = 0;                         // highest climb speed seen since the last tap
  std::deque<std::pair<double, float>> flight_;  // (game time, vertical speed) since the last tap

  std::unordered_map<std::uint64_t, Seen> seen_;
};

}  // namespace skybird
