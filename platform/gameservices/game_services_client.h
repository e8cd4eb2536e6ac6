// The platform's game services as the game sees them: leaderboard scores and achievements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skybird::platform {

/// One row of a leaderboard.
struct LeaderboardEntry {
  /// 1-based place on the board.
  int rank = 0;
  std::string playerId;
  /// The name the player is shown under (their generated user name).
  std::string name;
  std::int64_t score = 0;
};

/// Where a view's lists come from.
enum class ViewSource {
  /// Fresh from the service.
  Service,
  /// The service could not be reached: the last lists seen (possibly none).
  LastSeen,
  /// A board kept on this device alone (the local stand-in).
  Device,
};

/// What a leaderboard window asks for.
struct LeaderboardQuery {
  std::string leaderboardId;
  /// Rows from the top, and rows above and below the player.
  int topCount = 10;
  int aroundCount = 2;
  /// The player's name, for a board that has to name the player itself (the local stand-in).
  std::string playerName;
};

/// A leaderboard as one window shows it.
struct LeaderboardView {
  ViewSource source = ViewSource::Device;
  /// Unix seconds when the lists came from the service; 0 when never.
  std::int64_t fetchedAt = 0;
  std::vector<LeaderboardEntry> top;
  /// The player's place and score on the board, and the rows around it.
  std::optional<int> playerRank;
  std::optional<std::int64_t> playerScore;
  std::vector<LeaderboardEntry> around;
  /// The player's id on the board, to mark their rows; empty when unknown.
  std::string playerId;
  /// The best score this device has submitted (verified or not yet).
  std::optional<std::int64_t> ownBest;
};

struct AchievementState {
  std::string id;
  bool unlocked = false;
  /// Unix seconds of the unlock; 0 when locked or unknown.
  std::int64_t unlockedAt = 0;
};

struct AchievementsView {
  ViewSource source = ViewSource::Device;
  /// One per id asked for, in that order.
  std::vector<AchievementState> achievements;
};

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
  using LeaderboardDone = std::function<void(const LeaderboardView&)>;
  using AchievementsDone = std::function<void(const AchievementsView&)>;
  /// Reads a leaderboard: the top rows, the player's place with its neighbours, the player's
  /// own best. DONE runs once, on the frame-loop thread, never inside the call. The default
  /// answers an empty board kept on the device.
  virtual void LoadLeaderboard(const LeaderboardQuery& query, LeaderboardDone done);
  /// Reads whether each of IDS is unlocked, and when; DONE as above. The default answers all
  /// of them locked.
  virtual void LoadAchievements(const std::vector<std::string>& ids, AchievementsDone done);

  /// The process's client. Unless one was installed, it is the local game services of
  /// eng::DataDir::Current() (made again when the data directory changes).
  static GameServicesClient& Shared();
  /// Makes CLIENT the process's client; nullptr goes back to the default. The previous client
  /// is shut down (its worker joined) here.
  static void InstallShared(std::unique_ptr<GameServicesClient> client);
};

}  // namespace skybird::platform
