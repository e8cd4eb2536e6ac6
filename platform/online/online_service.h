// The connection to the game's backend server that the HTTP backend and game services share.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/backend_client.h"
#include "platform/gameservices/game_services_client.h"
#include "platform/online/http_transport.h"
#include "platform/online/service_url.h"

namespace skybird::platform {

class OnlineStore;

/// One player's session with skybird-server (the API of docs/server-api.md), offline first:
/// every write (statistics, scores with their recording, unlocks) is kept in the outbox of
/// "online.sqlite" in the data folder with an idempotency key, and sent, oldest first, once
/// the player is logged in and the server can be reached. An item leaves the outbox only when
/// the server has answered it, so a kill before the answer sends it again (and the server
/// applies it once). A server that cannot be reached or fails is tried again after a pause of
/// 1 s doubling to 60 s, each drawn between half and one and a half of that (jitter), or after
/// its Retry-After; an expired session logs in again by itself.
///
/// Network and file work runs on one serial worker; answers reach callers through
/// eng::MainThreadDispatcher, on the frame-loop thread, never inside the call. The session
/// token is kept in memory only and never logged; each start logs in anew.
class OnlineService : public std::enable_shared_from_this<OnlineService> {
 public:
  struct Config {
    ServiceUrl url;
    std::filesystem::path dataDir;
    /// Sent with statistics ("gameVersion").
    std::string gameVersion = "1.0";
  };

  /// Made through Create: its answers hold weak references to it.
  static std::shared_ptr<OnlineService> Create(Config config,
                                               std::unique_ptr<HttpTransport> transport);
  /// Finishes what the worker holds (an exchange under way ends first), then joins it. What
  /// is still in the outbox waits there for the next start.
  ~OnlineService();
  OnlineService(const OnlineService&) = delete;
  OnlineService& operator=(const OnlineService&) = delete;

  const std::filesystem::path& dataDir() const { return config_.dataDir; }
  const ServiceUrl& url() const { return config_.url; }
  const std::string& gameVersion() const { return config_.gameVersion; }

  struct LoginOutcome {
    bool ok = false;
    LoginResult result;
    BackendError error;
  };
  /// Logs in (POST /v1/login); DONE gets the outcome on the frame-loop thread. A success
  /// starts sending the outbox.
  /// USER_NAME (may be empty) is the player's board name.
  void Login(const DeviceLoginRequest& request, const std::string& userName,
             std::function<void(const LoginOutcome&)> done);

  /// Keeps a write for the server: KIND names it in the log, PATH is the API path and BODY
  /// the JSON body, to which an idempotency key is added. DONE (may be empty) learns on the
  /// frame-loop thread whether it was kept.
  void Enqueue(std::string kind, std::string path, nlohmann::json body,
               std::function<void(bool kept)> done = nullptr);
  /// Unlocks ACHIEVEMENT_ID: noted on the device with its time (for the views shown offline)
  /// and, the first time only, kept for the server.
  void EnqueueUnlock(const std::string& achievementId);
  /// Deletes the player's account on the server (DELETE /v1/account): the request is kept in
  /// the outbox, where it takes the place of everything not yet sent (which would otherwise
  /// bring the account back), and the device forgets its unlocks, bests and last lists seen.
  /// It goes first once logged in. PROGRESS hears Waiting while the server cannot be reached
  /// and Done once the account is gone (then the session is over; the next write or login makes
  /// a fresh account), or None for FOLLOW_ONLY with no deletion kept. FAILURE hears a deletion
  /// the device could not keep or the server refused. On the frame-loop thread.
  void DeleteAccount(bool followOnly, std::function<void(AccountDeletion)> progress,
                     std::function<void(const BackendError&)> failure);
  /// Notes a score on the device, as its own best when it beats the last.
  void NoteScore(const std::string& leaderboardId, std::int64_t score);

  /// One request of the logged-in player, answered directly (not kept in the outbox): METHOD
  /// and PATH of the API, BODY (JSON text, may be empty). DONE gets the answer on the frame-loop
  /// thread; status 0 when there was none, or no session to send it with. A refused session
  /// (401) is logged in again for the next call.
  void Call(std::string method, std::string path, std::string body,
            std::function<void(const HttpResponse&)> done);

  void LoadLeaderboard(const LeaderboardQuery& query,
                       std::function<void(const LeaderboardView&)> done);
  void LoadAchievements(const std::vector<std::string>& ids,
                        std::function<void(const AchievementsView&)> done);

  // --- For tests and tools: these wait for the worker. ---------------------------------------
  /// Returns once the worker has nothing queued (a retry waiting for its time is not queued).
  void WaitIdle();
  /// Requests still in the outbox.
  std::int64_t PendingWrites();
  /// True while a session is held.
  bool LoggedIn();
  /// Tries the outbox now instead of at its next retry time.
  void RetryNow();

  /// A fresh idempotency key: 32 hex digits from the system's randomness.
  static std::string NewIdempotencyKey();

 private:
  struct Core;
  OnlineService(Config config, std::unique_ptr<HttpTransport> transport);

  Config config_;
  std::shared_ptr<Core> core_;
};

}  // namespace skybird::platform
