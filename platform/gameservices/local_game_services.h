// The default game services: leaderboards and achievements kept in a SQLite file of the data
// directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gameservices/game_services_client.h"

namespace skybird::platform {

/// Keeps each leaderboard's best and latest score (64-bit) and each achievement's unlock in
/// "gameservices.sqlite" in the data directory. The file work runs on one worker thread, so a
/// bonus caught in play never waits for the disk. Each submission counts as background work of
/// eng::MainThreadDispatcher until it is stored, so headless runs see its log lines at a fixed
/// frame. A file that is not a store of ours is moved
/// aside ("<file>.corrupt-<stamp>") and a fresh one started. Main thread only.
class LocalGameServices : public GameServicesClient {
 public:
  explicit LocalGameServices(std::filesystem::path dataDir);
  /// Finishes the submissions already queued, then joins the worker.
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  /// "gameservices.sqlite" inside DATA_DIR.
  static std::filesystem::path FilePath(const std::filesystem::path& dataDir);
  const std::filesystem::path& dataDir() const { return dataDir_; }

  void SubmitScore(const std::string& leaderboardId, std::int64_t score) override;
  void UnlockAchievement(const std::string& achievementId) override;
  /// The device's own board: the player's best as its only row, named QUERY.playerName.
  void LoadLeaderboard(const LeaderboardQuery& query, LeaderboardDone done) override;
  void LoadAchievements(const std::vector<std::string>& ids, AchievementsDone done) override;

  // --- For tests and tools: these wait for the worker. ---------------------------------------
  /// Returns once every submission made so far is stored (or has failed).
  void WaitIdle();
  /// The best score submitted to LEADERBOARD_ID, if any.
  std::optional<std::int64_t> BestScore(const std::string& leaderboardId);
  /// The latest score submitted to LEADERBOARD_ID, if any.
  std::optional<std::int64_t> LatestScore(const std::string& leaderboardId);
  bool IsUnlocked(const std::string& achievementId);

 private:
  class Store;
  struct Shared;

  std::filesystem::path dataDir_;
  std::unique_ptr<Shared> shared_;
};

}  // namespace skybird::platform
