// The summary of a bot's attempt, written by --bot-report.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/handle.h"

namespace eng {
class World;
}

namespace skybird {

class Bot;

/// The referee beside the bot: it reads the outcome from the rules and the profile, which the
/// bot itself never looks at. Call Watch after every frame.
class BotReferee {
 public:
  void Watch(const Bot& bot, eng::World& world);
  /// {"scene", "won", "ended", "stars", "maxHeight", "finishHeight", "attemptSeconds",
  /// "coinsEarned", "taps", "obstacleCharges", "bird", "gameSeconds"}.
  nlohmann::json Summary(const Bot& bot, eng::World& world) const;
  /// Writes the summary as JSON; false (logged) when the file cannot be written.
  bool Write(const Bot& bot, eng::World& world, const std::string& file) const;

 private:
  bool seen_ = false;
  int coinsBefore_ = 0;
  std::string scene_;
  /// Times an obstacle (tag "Obstacle") took ammunition from the bird.
  int obstacleCharges_ = 0;
  eng::HandleId lastObstacle_{};  // generation 0: none yet
};

}  // namespace skybird
