// Game services client: the process's shared client.
#include "platform/gameservices/game_services_client.h"

#include "engine/core/dispatcher.h"
#include "platform/common/shared_client.h"
#include "platform/gameservices/local_game_services.h"

namespace skybird::platform {

// Answers through the dispatcher, so the callback runs after this call has returned. The defaults
// of LeaderboardView make the answer: source Device, fetchedAt 0, no rows.
void GameServicesClient::LoadLeaderboard(const LeaderboardQuery&, LeaderboardDone done) {
  eng::MainThreadDispatcher::Get().Post([done = std::move(done)] {
    if (done) done(LeaderboardView{});
  });
}

void GameServicesClient::LoadAchievements(const std::vector<std::string>& ids,
                                          AchievementsDone done) {
  AchievementsView view;
  // The fields are id, unlocked and unlockedAt, so an id asked for twice gets two locked rows.
  for (const std::string& id : ids) view.achievements.push_back({id, false, 0});
  eng::MainThreadDispatcher::Get().Post([done = std::move(done), view = std::move(view)] {
    if (done) done(view);
  });
}

namespace {
using Holder = SharedClient<GameServicesClient, LocalGameServices>;
}

// Fetch the client anew instead of keeping the reference: a later call that finds another data
// folder, or an InstallShared, destroys the object behind it.
GameServicesClient& GameServicesClient::Shared() {
  return Holder::Holder().Get(
      [](const std::string& dir) { return std::make_unique<LocalGameServices>(dir); });
}

void GameServicesClient::InstallShared(std::unique_ptr<GameServicesClient> client) {
  Holder::Holder().Install(std::move(client));
}

}  // namespace skybird::platform
