// The API's calls over the stores: PostgreSQL for the truth, Redis for the board and the rate
// windows, the verifier pool for score submissions.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "server/request.h"
#include "server/session_cache.h"

namespace skybird::server {

class VerifierPool;
class StatBatcher;
class PgConnection;
class PgResult;
class RedisConnection;

struct ApiConfig {
  std::string databaseUrl;
  std::string redisAddress;
  long long sessionSeconds = 30LL * 24 * 3600;
  /// Requests a minute from one address, and from one player (0: no limit).
  int ratePerAddress = 1200;
  int ratePerPlayer = 600;
  /// How long a score submission waits for its replay before answering "pending".
  int verifyWaitMs = 1500;
  /// Replays are left to verifier processes (skybird-server --verifier-only), which take them
  /// from the submissions table; this instance only queues them and waits for the verdict.
  bool queueOnly = false;
  /// The operators' token (at least 16 characters); empty: the operators' page is off.
  std::string adminToken;
  /// Statistics updates: transactions at once, and updates at most in one of them.
  int statCommitters = 4;
  int statBatch = 256;
  /// How long a top list read from Redis is served again (0: every read goes to Redis).
  int topCacheMs = 250;
  /// How long a session found in PostgreSQL authenticates reads and statistics without
  /// asking it again (0: every request asks).
  int sessionCacheMs = 2000;
};

/// A verifier process's part: which jobs it takes and for how long it holds one.
struct QueueConfig {
  std::string name;       ///< who holds a claim, as the submissions table shows it
  int leaseSeconds = 60;  ///< a claim older than this is another verifier's to take
  int workers = 1;        ///< jobs at once
  int maxAttempts = 3;    ///< claims of one job before it is rejected as unreplayable
};

struct Request {
  std::string method;
  std::string target;
  std::string authorization;
  std::string body;
  std::string address;  ///< the client's address (the peer, or the proxy's forwarded one)
};

struct Response {
  int status = 200;
  nlohmann::json body;
  int retryAfter = 0;  ///< seconds, for 429 and 503
  /// A page's answer: sent as it stands with this type in place of the JSON body.
  std::string contentType = {};
  std::string raw = {};
};

class Api {
 public:
  Api(ApiConfig config, VerifierPool& verifier);
  ~Api();

  /// Answers one request: ANSWER is called once, on this thread or (for a statistics update,
  /// which waits for its group's commit) on a committer's. Thread-safe: each thread keeps its
  /// own connections.
  void Handle(const Request& request, std::function<void(Response)> answer);
  /// Answers what is queued for commit and stops taking statistics updates.
  void Shutdown();
  /// The answer for a body past its limit.
  static Response TooLarge();
  /// The answer for a request that is not HTTP the server can read.
  static Response Malformed(const std::string& why);

  /// Readiness: both stores answer and the server is not draining.
  bool Ready();
  void SetDraining() { draining_ = true; }
  bool draining() const { return draining_; }

  /// Sends the replays of submissions left pending by an instance that stopped, and removes
  /// sessions long expired. Called now and then by one thread.
  void Sweep();

  /// Takes replay jobs from the submissions table until STOP: each of the workers claims the
  /// oldest pending submission no live claim holds (FOR UPDATE SKIP LOCKED), replays it in the
  /// pool and records the verdict; one job runs to its end after STOP.
  void ServeQueue(const QueueConfig& queue, const std::atomic<bool>& stop);

  /// The board in Redis rebuilt from PostgreSQL when it is missing; answers whether it is
  /// there now (false: PostgreSQL answers the read instead).
  bool EnsureBoard(const std::string& board);
  /// The best scores achieved in the last SECONDS written to their Redis boards again (ZADD
  /// GT: nothing better is lowered), for a writer that stopped between PostgreSQL and Redis.
  void RepairBoards(int seconds);

 private:
  struct Conns;
  Conns& Local();
  Response Login(const Request& r);
  /// The update checked and queued for its group's commit (QUEUED set, ANSWER moved there to
  /// get the verdict), or the refusal to answer now.
  Response Statistics(const Request& r, long long player, std::function<void(Response)>& answer,
                      bool& queued);
  /// The answer of anything but a queued update, with the stores' failures turned into 503s.
  Response HandleNow(const Request& r, const Target& t, std::function<void(Response)>& answer,
                     bool& queued);
  Response SubmitScore(const Request& r, const Target& t, long long player);
  Response Submission(const Target& t, long long player);
  Response Top(const Target& t);
  Response Around(const Target& t, long long player);
  Response Unlock(const Request& r, const Target& t, long long player);
  Response Achievements(long long player);
  /// Removes the player's account and all that is kept of it (server/account.cpp).
  Response DeleteAccount(long long player, PgConnection& db, RedisConnection& redis);
  /// The profile kept for another device, and the one-time codes that carry it (server/profile.cpp).
  Response SaveProfile(const Request& r, long long player, PgConnection& db);
  Response LoadProfile(long long player, PgConnection& db);
  Response MakeCode(long long player, PgConnection& db);
  Response PeekCode(const Request& r, long long player, PgConnection& db, RedisConnection& redis);
  Response LinkDevice(const Request& r, long long player, PgConnection& db, RedisConnection& redis);
  /// The seconds a caller must wait before it may try another code (0: it may now).
  int CodeTriesLeft(const Request& r, long long player, RedisConnection& redis);
  void CountWrongCode(const Request& r, long long player, RedisConnection& redis);
  /// The operators' page and its figures (server/admin.cpp).
  Response AdminPage();
  Response AdminStats(const Request& r, PgConnection& db);
  /// Whether R carries the operators' token; false too while none is configured.
  bool IsAdmin(const Request& r) const;
  /// The player of a valid, unexpired token; nullopt for anything else.
  /// CACHED: a session this instance found less than the cache's time ago answers too.
  std::optional<long long> Authenticate(const Request& r, bool cached);
  /// Counts the request in this minute's windows; the seconds to wait when past a limit.
  int RateLimited(const std::string& what, const std::string& who, int limit);
  /// Starts the replay of submission ID and records its verdict when it comes.
  void Verify(long long id, const std::string& recording,
              std::shared_ptr<struct Pending> pending = nullptr);
  void Record(long long id, const struct Verdict& v);
  /// The "kind:answer" kept for a repeated idempotency KEY, from column COL of RES or read
  /// again when the statement could not see it.
  std::string KeptAnswer(long long player, const std::string& key, const PgResult& res,
                         int col);
  /// Claims one job for QUEUE's verifier and replays it; false when there was none.
  bool TakeJob(const QueueConfig& queue);
  /// Waits up to the configured time for a queued submission's verdict.
  Response AwaitVerdict(long long id);
  struct BoardRead {
    long long rank = -1;   ///< 0-based; -1 when the player is not on the board
    long long score = -1;
    nlohmann::json entries;
  };
  /// A board read in one round trip to Redis (MODE "top": the first COUNT; "around": PLAYER and
  /// COUNT on each side), rebuilding the board first when it is missing; nullopt while another
  /// instance rebuilds it.
  std::optional<BoardRead> ReadBoard(const std::string& board, const std::string& mode, int count,
                                     const std::string& player);

  /// The top lists lately read, by count; a board write through this instance empties it.
  struct TopCache {
    std::mutex mutex;
    struct Slot {
      std::chrono::steady_clock::time_point at;
      nlohmann::json entries;
      bool valid = false;
    };
    std::map<std::string, std::array<Slot, 101>> boards;
    /// Counted up by each board write: a read that began before one is not kept.
    std::uint64_t generation = 0;
  };
  std::optional<nlohmann::json> CachedTop(const std::string& board, int count);
  std::uint64_t TopGeneration();
  void KeepTop(const std::string& board, int count, const nlohmann::json& entries,
               std::uint64_t generation);
  void ForgetTops();

  ApiConfig config_;
  VerifierPool& verifier_;
  std::unique_ptr<StatBatcher> stats_;
  TopCache tops_;
  SessionCache sessions_;
  std::atomic<bool> draining_{false};
};

}  // namespace skybird::server
