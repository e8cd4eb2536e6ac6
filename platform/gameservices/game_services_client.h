// The platform's game services as the game sees them: leaderboard scores and achievements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace skybird::platform {

/// Fire and forget: neither call answers, and a failure is the service's own business (logged
/// at most). Identifiers are the game's configuration on the platform. Main thread only.
class GameServicesClient {
 public:
  virtual ~GameServicesClient() = default;

  /// Submits a score to the leaderboard LEADERBOARD_ID; the board keeps the player's best.
  virtual void SubmitScore(const std::string& leaderboardId, std::int64_t score) = 0;
  /// Submits a score with the recording of the attempt that set it (the attempt recording's
  /// JSON text), for a board that takes only scores it has replayed. A service that verifies
  /// nothing takes the score alone.
  virtual void SubmitVerifiedScore(const std::string& leaderboardId, std::int64_t score,
                                   const std::string& recordingJson) {
    (void)recordingJson;
    SubmitScore(leaderboardId, score);
  }
  /// Unlocks ACHIEVEMENT_ID; unlocking one already unlocked changes nothing.
  virtual void UnlockAchievement(const std::string& achievementId) = 0;

  /// The process's client. Unless one was installed, it is the local game services of
  /// eng::DataDir::Current() (made again when the data directory changes).
  static GameServicesClient& Shared();
  /// Makes CLIENT the process's client; nullptr goes back to the default. The previous client
  /// is shut down (its worker joined) here.
  static void InstallShared(std::unique_ptr<GameServicesClient> client);
};

}  // namespace skybird::platform
