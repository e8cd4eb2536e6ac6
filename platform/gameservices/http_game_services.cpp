// HTTP game services: what goes to the server's outbox and what is read back.
#include "platform/gameservices/http_game_services.h"

#include <utility>

#include "engine/core/log.h"
#include "platform/online/online_service.h"

namespace skybird::platform {

namespace {

// Highest score the server takes.
constexpr std::int64_t kMaxScore = 100000;

// An accepted id can stand as one segment of a request path without escaping: "height_1" passes,
// while "", "a/b" and anything over 64 bytes fail. The loop reads unsigned char because
// std::isalnum is undefined for negative values other than EOF.
bool IsPathName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

HttpGameServices::HttpGameServices(std::shared_ptr<OnlineService> service)
    : service_(std::move(service)) {}

void HttpGameServices::SubmitScore(const std::string& leaderboardId, std::int64_t score) {
  if (!IsPathName(leaderboardId)) {
    eng::Log::Warning("game services: a score for a malformed leaderboard id is dropped");
    return;
  }
  service_->NoteScore(leaderboardId, score);
  // The flag limits this line to once per client object; later scores are still noted, just
  // without the message.
  if (!toldUnverified_)
    eng::Log::Info("game services: a score without its attempt's recording is kept on the "
                   "device only; the server's board takes replayed attempts");
  toldUnverified_ = true;
}

void HttpGameServices::SubmitVerifiedScore(const std::string& leaderboardId, std::int64_t score,
                                           const std::string& recordingJson) {
  if (!IsPathName(leaderboardId)) {
    eng::Log::Warning("game services: a score for a malformed leaderboard id is dropped");
    return;
  }
  // Noted before the range and recording checks, so a score that is not sent still reaches
  // NoteScore.
  service_->NoteScore(leaderboardId, score);
  // Both ends are accepted: 0 and 100000 go on, -1 and 100001 stop here.
  if (score < 0 || score > kMaxScore) {
    eng::Log::Warning("game services: a score of " + std::to_string(score) +
                      " is outside what the board takes (0 to 100000); not sent");
    return;
  }
  // With exceptions turned off, malformed text yields a discarded value instead of a throw. That
  // value is no object either, so the one test below covers broken JSON as well as arrays, numbers
  // and null.
  nlohmann::json recording = nlohmann::json::parse(recordingJson, nullptr, false);
  if (!recording.is_object()) {
    eng::Log::Warning("game services: the attempt's recording is no JSON object; the score is "
                      "kept on the device only");
    return;
  }
  nlohmann::json body = {{"score", score}, {"recording", std::move(recording)}};
  // The id goes into the path as it is, which relies on the IsPathName check above.
  service_->Enqueue("score", "/v1/leaderboards/" + leaderboardId + "/scores", std::move(body));
}

void HttpGameServices::UnlockAchievement(const std::string& achievementId) {
  if (!IsPathName(achievementId)) {
    eng::Log::Warning("game services: an unlock of a malformed achievement id is dropped");
    return;
  }
  service_->EnqueueUnlock(achievementId);
}

void HttpGameServices::LoadLeaderboard(const LeaderboardQuery& query, LeaderboardDone done) {
  service_->LoadLeaderboard(query, std::move(done));
}

// The ids are passed on without the IsPathName check that the submitting calls make.
void HttpGameServices::LoadAchievements(const std::vector<std::string>& ids,
                                        AchievementsDone done) {
  service_->LoadAchievements(ids, std::move(done));
}

}  // namespace skybird::platform
