// The game services of skybird-server: verified height scores, achievements, board reads.
#pragma once

#include <memory>
#include <string>

#include "platform/gameservices/game_services_client.h"

namespace skybird::platform {

class OnlineService;

/// Scores with their recording and unlocks go through the shared service's outbox (kept on
/// the device until the server has them, each applied once); a score without a recording is
/// kept as the device's own best only, since the server's board takes replayed attempts
/// alone. Board and achievement reads answer the server's lists, or the last ones seen, marked
/// so, when it cannot be reached. Main thread only.
class HttpGameServices : public GameServicesClient {
 public:
  explicit HttpGameServices(std::shared_ptr<OnlineService> service);

  void SubmitScore(const std::string& leaderboardId, std::int64_t score) override;
  void SubmitVerifiedScore(const std::string& leaderboardId, std::int64_t score,
                           const std::string& recordingJson) override;
  void UnlockAchievement(const std::string& achievementId) override;
  void LoadLeaderboard(const LeaderboardQuery& query, LeaderboardDone done) override;
  void LoadAchievements(const std::vector<std::string>& ids, AchievementsDone done) override;

  OnlineService& service() { return *service_; }

 private:
  std::shared_ptr<OnlineService> service_;
  bool toldUnverified_ = false;
};

}  // namespace skybird::platform
