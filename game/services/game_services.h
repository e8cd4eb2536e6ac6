// Sends the height record to the platform's leaderboard and unlocks the three bonus achievements.
#pragma once

#include "engine/core/component.h"
#include "engine/core/singleton.h"

namespace skybird {

/// Process-wide: lives in the start-up scene and survives every scene load. Each operation makes
/// one fire-and-forget call to the platform's game services, with the identifiers of the build
/// settings.
class GameServices : public eng::Component, public eng::Singleton<GameServices> {
 public:
  /// Creation: survive scene loads.
  void Awake() override;

  /// Submits SCORE (the height record in km) to the height leaderboard, as a 64-bit score.
  void SubmitScoreToLeaderboard(int score);
  void SubmitSunglassesAchivement();
  void SubmitBubbleAchivement();
  void SubmitCapAchivement();
};

}  // namespace skybird
