// Game services component: one fire-and-forget platform call per operation.
#include "game/services/game_services.h"

#include <cstdint>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"
#include "game/services/attempt_log.h"
#include "game/services/build_settings.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

namespace {

// Passes score and achievement events on to the platform's shared client, keeping no state and
// reporting no result to the caller. The registration exposes the four operations by name. Each
// operation looks up its identifier in BuildSettings::Current when called, so settings loaded
// later apply from the next call on.
const eng::TypeRegistration<GameServices> kReg("GameServices", [](auto& t) {
  t.op("SubmitScoreToLeaderboard", &GameServices::SubmitScoreToLeaderboard)
      .op("SubmitSunglassesAchivement", &GameServices::SubmitSunglassesAchivement)
      .op("SubmitBubbleAchivement", &GameServices::SubmitBubbleAchivement)
      .op("SubmitCapAchivement", &GameServices::SubmitCapAchivement);
});

}  // namespace

void GameServices::Awake() {
  world().DontDestroyOnLoad(&object());
}

void GameServices::SubmitScoreToLeaderboard(int score) {
  const std::string& board = BuildSettings::Current().heightLeaderboardId;
  platform::GameServicesClient& client = platform::GameServicesClient::Shared();
  // A record set in the attempt being played goes with that attempt's recording, so a board
  // that takes only replayed scores can check it.
  // The same record banked again (at game over, then when the level is left) goes once.
  const GameController* gc = GameController::Instance();
  AttemptLog& attempt = AttemptLog::Shared();
  if (score > 0 && gc && attempt.recording() && gc->attemptHeight >= score &&
      score > attempt.provenKm()) {
    client.SubmitVerifiedScore(board, score, attempt.Recording(score).dump());
    attempt.SetProven(score);
    return;
  }
  client.SubmitScore(board, static_cast<std::int64_t>(score));
}

void GameServices::SubmitSunglassesAchivement() {
  platform::GameServicesClient::Shared().UnlockAchievement(
      BuildSettings::Current().sunglassesAchievementId);
}

void GameServices::SubmitBubbleAchivement() {
  platform::GameServicesClient::Shared().UnlockAchievement(
      BuildSettings::Current().bubbleAchievementId);
}

void GameServices::SubmitCapAchivement() {
  platform::GameServicesClient::Shared().UnlockAchievement(
      BuildSettings::Current().capAchievementId);
}

}  // namespace skybird
