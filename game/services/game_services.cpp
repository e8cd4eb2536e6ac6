// Game services component: one fire-and-forget platform call per operation.
#include "game/services/game_services.h"

#include <cstdint>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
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
  // Widening from int keeps the value: with the shipped settings, a score of 120 goes out as 120
  // under "leaderboard_height_record".
  platform::GameServicesClient::Shared().SubmitScore(BuildSettings::Current().heightLeaderboardId,
                                                     static_cast<std::int64_t>(score));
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
