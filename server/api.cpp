// The calls: checked requests in, bound statements to PostgreSQL, the board in Redis.
#include "server/api.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "server/crypto.h"
#include "server/log.h"
#include "server/pg.h"
#include "server/redis.h"
#include "server/stat_batch.h"
#include "server/verifier.h"

namespace skybird::server {

using Json = nlohmann::json;

/// A submission's handler waiting a short while for its replay's verdict.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool have = false;
  Verdict verdict;
};

struct Api::Conns {
  PgConnection db;
  RedisConnection redis;
  Conns(const ApiConfig& c) : db(c.databaseUrl), redis(c.redisAddress) {}
};

namespace {

Response Error(int status, const std::string& code, const std::string& message) {
  return Response{status, Json{{"error", code}, {"message", message}}};
}
Response Refused(const Refusal& r) { return Error(r.status, r.code, r.message); }

std::string BoardKey(const std::string& board) { return "lb:" + board; }
std::string NamesKey(const std::string& board) { return "lbn:" + board; }
std::string BuiltKey(const std::string& board) { return "lbm:" + board; }
std::string LockKey(const std::string& board) { return "lbl:" + board; }

/// What a board shows for a player who gave no name.
std::string ShownName(const std::string& name, const std::string& player) {
  return name.empty() ? "Player " + player : name;
}

long long Epoch(const PgResult& r, int row, int col) {
  return r.null(row, col) ? 0 : r.integer(row, col);
}

std::string DeviceHash(const std::string& deviceId) {
  return Bytea(Sha256("skybird-device:" + deviceId));
}

}  // namespace

Api::Api(ApiConfig config, VerifierPool& verifier)
    : config_(std::move(config)),
      verifier_(verifier),
      stats_(std::make_unique<StatBatcher>(config_.databaseUrl, config_.statCommitters,
                                           config_.statBatch)),
      sessions_(config_.sessionCacheMs, 200000) {}
Api::~Api() { Shutdown(); }

void Api::Shutdown() { stats_->Stop(); }

Api::Conns& Api::Local() {
  // Each thread its own connections (the calls block on them); made on first use.
  thread_local std::unique_ptr<Conns> conns;
  thread_local const Api* owner = nullptr;
  if (!conns || owner != this) {
    conns = std::make_unique<Conns>(config_);
    owner = this;
  }
  return *conns;
}

Response Api::TooLarge() {
  return Error(413, "TooLarge", "the body is larger than this call takes");
}
Response Api::Malformed(const std::string& why) { return Error(400, "InvalidRequest", why); }

bool Api::Ready() {
  if (draining_) return false;
  Conns& c = Local();
  return c.db.Ping() && c.redis.Ping();
}

int Api::RateLimited(const std::string& what, const std::string& who, int limit) {
  if (limit <= 0) return 0;
  const long long now = std::time(nullptr);
  const long long minute = now / 60;
  // The window's key holds a hash of who asks, so neither an address nor a player id is
  // written into Redis in the clear.
  const std::string key = "rl:" + what + ":" + Hex(Sha256(who)).substr(0, 24) + ":" +
                          std::to_string(minute);
  try {
    auto replies = Local().redis.Pipeline({{"INCR", key}, {"EXPIRE", key, "120"}});
    if (replies[0].kind == RedisReply::Kind::Integer && replies[0].integer > limit)
      return static_cast<int>(60 - now % 60);
  } catch (const RedisUnavailable&) {
    // Without Redis the limits do not hold; the stores' own answers still do.
  }
  return 0;
}

std::optional<long long> Api::Authenticate(const Request& r, bool cached) {
  const std::optional<std::string> token = TokenFromHeader(r.authorization);
  if (!token) return std::nullopt;
  const std::string hash = Bytea(Sha256(*token));
  if (cached) {
    if (auto player = sessions_.Find(hash)) return player;
  }
  const std::uint64_t generation = sessions_.Generation();
  const PgResult res = Local().db.Exec(
      "SELECT player_id, extract(epoch FROM expires_at)::bigint FROM sessions "
      "WHERE token_hash = $1 AND expires_at > now()",
      {hash});
  if (res.rows() != 1) return std::nullopt;
  sessions_.Keep(hash, res.integer(0, 0), res.integer(0, 1), generation);
  return res.integer(0, 0);
}

void Api::Handle(const Request& r, std::function<void(Response)> answer) {
  const Target t = RouteOf(r.method, r.target);
  bool queued = false;
  Response now = HandleNow(r, t, answer, queued);
  if (!queued) answer(std::move(now));
}

Response Api::HandleNow(const Request& r, const Target& t, std::function<void(Response)>& answer,
                        bool& queued) {
  try {
    switch (t.route) {
      case Route::Health:
        return {200, Json{{"status", "ok"}}};
      case Route::Ready:
        if (Ready()) return {200, Json{{"status", "ready"}}};
        return Response{503, Json{{"error", "Unavailable"},
                                  {"message", draining_ ? "the server is stopping"
                                                        : "PostgreSQL or Redis does not answer"}},
                        1};
      case Route::NotFound:
        return Error(404, "NotFound", "no such call");
      case Route::MethodNotAllowed:
        return Error(405, "InvalidRequest", "that call takes another method");
      default:
        break;
    }
    if (int wait = RateLimited("a", r.address, config_.ratePerAddress)) {
      Response resp = Error(429, "RateLimited", "too many requests from this address");
      resp.retryAfter = wait;
      return resp;
    }
    if (t.route == Route::AdminPage) return AdminPage();
    if (t.route == Route::AdminStats) return AdminStats(r, Local().db);
    if (t.route == Route::Login) return Login(r);
    if (t.route == Route::Top) return Top(t);
    // Reads and statistics updates may take a session found a moment ago; the other writes
    // ask the database each time, so a deleted account's session stops at once everywhere
    // for them (its statistics are refused by the database).
    const bool cached = t.route == Route::Statistics || t.route == Route::Around ||
                        t.route == Route::Achievements || t.route == Route::Submission;
    const std::optional<long long> player = Authenticate(r, cached);
    if (!player) return Error(401, "Unauthorized", "a valid session token is needed");
    if (int wait = RateLimited("p", std::to_string(*player), config_.ratePerPlayer)) {
      Response resp = Error(429, "RateLimited", "too many requests from this player");
      resp.retryAfter = wait;
      return resp;
    }
    switch (t.route) {
      case Route::Statistics: return Statistics(r, *player, answer, queued);
      case Route::SubmitScore: return SubmitScore(r, t, *player);
      case Route::Submission: return Submission(t, *player);
      case Route::Around: return Around(t, *player);
      case Route::Unlock: return Unlock(r, t, *player);
      case Route::Achievements: return Achievements(*player);
      case Route::DeleteAccount: return DeleteAccount(*player, Local().db, Local().redis);
      case Route::Profile:
        return t.write ? SaveProfile(r, *player, Local().db) : LoadProfile(*player, Local().db);
      case Route::ProfileCode: return MakeCode(*player, Local().db);
      case Route::ProfilePeek: return PeekCode(r, *player, Local().db, Local().redis);
      case Route::ProfileLink: return LinkDevice(r, *player, Local().db, Local().redis);
      default: return Error(404, "NotFound", "no such call");
    }
  } catch (const PgUnavailable& e) {
    Log("warning: " + std::string(e.what()));
    Response resp = Error(503, "Unavailable", "the database is unavailable; try again");
    resp.retryAfter = 1;
    return resp;
  } catch (const RedisUnavailable& e) {
    Log("warning: " + std::string(e.what()));
    Response resp = Error(503, "Unavailable", "the board is unavailable; try again");
    resp.retryAfter = 1;
    return resp;
  } catch (const std::exception& e) {
    Log("error: " + std::string(e.what()));
    return Error(500, "Internal", "the server failed on this request");
  }
}

std::string Api::KeptAnswer(long long player, const std::string& key, const PgResult& res,
                            int col) {
  if (!res.null(0, col)) return res.text(0, col);
  // The key's row was written by a request that committed while this statement ran (a retry
  // racing its original through another server): this statement's snapshot cannot see it, a
  // new one can.
  const PgResult again = Local().db.Exec(
      "SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2",
      {std::to_string(player), key});
  return again.rows() == 1 && !again.null(0, 0) ? again.text(0, 0) : "";
}

Response Api::Login(const Request& r) {
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Refused(why);
  auto req = ReadLogin(*body, why);
  if (!req) return Refused(why);
  PgConnection& db = Local().db;
  const std::string device = DeviceHash(req->deviceId);
  const std::optional<std::string> name = req->userName;
  long long player = 0;
  bool created = false;
  std::string shown;
  // A device linked to another account by a one-time code logs in as that account.
  const PgResult linked = db.Exec(
      "WITH l AS (SELECT player_id FROM linked_devices WHERE device_hash = $1), "
      "renamed AS (UPDATE players SET name = $2::text WHERE id = (SELECT player_id FROM l) AND "
      "$2::text IS NOT NULL AND name <> $2::text RETURNING id, name) "
      "SELECT id, name FROM renamed UNION ALL SELECT p.id, p.name FROM players p JOIN l ON "
      "p.id = l.player_id WHERE NOT EXISTS (SELECT 1 FROM renamed)",
      {device, name});
  if (linked.rows() >= 1) {
    player = linked.integer(0, 0);
    shown = linked.text(0, 1);
  } else if (req->createAccount) {
    // One statement: the account made when there is none, else the one there (its name
    // changed when a new one is given).
    const PgResult res = db.Exec(
        "WITH made AS (INSERT INTO players (device_hash, name) VALUES ($1, coalesce($2::text, '')) "
        "ON CONFLICT (device_hash) DO NOTHING RETURNING id, name), "
        "renamed AS (UPDATE players SET name = $2::text WHERE device_hash = $1 AND $2::text IS NOT NULL "
        "AND name <> $2::text AND NOT EXISTS (SELECT 1 FROM made) RETURNING id, name) "
        "SELECT id, name, true FROM made UNION ALL SELECT id, name, false FROM renamed "
        "UNION ALL SELECT id, name, false FROM players WHERE device_hash = $1 "
        "AND NOT EXISTS (SELECT 1 FROM made) AND NOT EXISTS (SELECT 1 FROM renamed)",
        {device, name});
    if (res.rows() < 1) throw PgError("login found no account after making one");
    player = res.integer(0, 0);
    shown = res.text(0, 1);
    created = res.text(0, 2) == "t";
  } else {
    const PgResult res = db.Exec(
        "WITH renamed AS (UPDATE players SET name = $2::text WHERE device_hash = $1 AND $2::text IS NOT NULL "
        "AND name <> $2::text RETURNING id, name) "
        "SELECT id, name FROM renamed UNION ALL SELECT id, name FROM players WHERE device_hash = "
        "$1 AND NOT EXISTS (SELECT 1 FROM renamed)",
        {device, name});
    if (res.rows() < 1) return Error(404, "AccountNotFound", "no account for this device");
    player = res.integer(0, 0);
    shown = res.text(0, 1);
  }
  const std::string token = RandomBytes(32);
  const PgResult s = db.Exec(
      "INSERT INTO sessions (token_hash, player_id, expires_at, device_hash) VALUES ($1, $2, now() + "
      "make_interval(secs => $3), $4) RETURNING extract(epoch FROM expires_at)::bigint",
      {Bytea(Sha256(token)), std::to_string(player), std::to_string(config_.sessionSeconds),
       device},
      /*retry=*/false);
  if (name) {
    // The board shows the new name at once; a Redis that is down learns it at its rebuild.
    try {
      for (const std::string& board : LeaderboardIds())
        Local().redis.Command({"HSET", NamesKey(board), std::to_string(player), *name});
    } catch (const RedisUnavailable&) {
    }
    ForgetTops();
  }
  return {200, Json{{"playerId", std::to_string(player)},
                    {"token", Hex(token)},
                    {"expiresAt", s.integer(0, 0)},
                    {"newlyCreated", created}}};
}

Response Api::Statistics(const Request& r, long long player,
                         std::function<void(Response)>& answer, bool& queued) {
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Refused(why);
  auto req = ReadStatistics(*body, why);
  if (!req) return Refused(why);
  // The key, the events and the latest values go into one transaction with the updates of
  // other players that arrive meanwhile; the answer waits for its commit.
  StatUpdate u;
  u.player = player;
  u.key = std::move(req->idempotencyKey);
  u.names = std::move(req->names);
  u.values = std::move(req->values);
  u.gameVersion = std::move(req->gameVersion);
  queued = true;
  stats_->Submit(std::move(u), std::move(answer));
  return {};
}

Response Api::SubmitScore(const Request& r, const Target& t, long long player) {
  if (!IsLeaderboardId(t.board)) return Error(400, "InvalidRequest", "unknown leaderboard");
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Refused(why);
  auto req = ReadScore(*body, why);
  if (!req) return Refused(why);
  const PgResult res = Local().db.Exec(
      "WITH n AS (SELECT nextval('submissions_id_seq') AS id), "
      "k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) "
      "SELECT $1, $2, 'score', n.id::text FROM n ON CONFLICT DO NOTHING RETURNING answer), "
      "s AS (INSERT INTO submissions (id, player_id, board, score, recording) "
      "SELECT n.id, $1, $3, $4, $5 FROM n WHERE EXISTS (SELECT 1 FROM k) RETURNING id) "
      "SELECT (SELECT id FROM s), "
      "(SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2)",
      {std::to_string(player), req->idempotencyKey, t.board, std::to_string(req->score),
       req->recording});
  if (res.null(0, 0)) {
    const std::string before = KeptAnswer(player, req->idempotencyKey, res, 1);
    if (before.rfind("score:", 0) != 0)
      return Error(400, "InvalidRequest", "the idempotencyKey was used for another call");
    Target first;
    first.id = before.substr(6);
    Response resp = Submission(first, player);
    if (resp.status == 200) {
      resp.body["duplicate"] = true;
      if (resp.body["status"] == "pending") resp.status = 202;
    }
    return resp;
  }
  const long long id = res.integer(0, 0);
  if (config_.queueOnly) return AwaitVerdict(id);
  auto pending = std::make_shared<Pending>();
  Verify(id, req->recording, pending);
  std::unique_lock<std::mutex> lock(pending->mutex);
  pending->done.wait_for(lock, std::chrono::milliseconds(config_.verifyWaitMs),
                         [&] { return pending->have; });
  Json answer = {{"submissionId", std::to_string(id)}, {"duplicate", false}};
  if (!pending->have) {
    answer["status"] = "pending";
    return {202, answer};
  }
  const bool accepted = pending->verdict.outcome == Verdict::Outcome::Accepted;
  answer["status"] = accepted ? "accepted" : "rejected";
  if (!accepted) answer["reason"] = pending->verdict.reason;
  return {200, answer};
}

Response Api::AwaitVerdict(long long id) {
  // The verifiers answer through the table: asked again every 50 ms for a short while.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.verifyWaitMs);
  Json answer = {{"submissionId", std::to_string(id)}, {"duplicate", false}, {"status", "pending"}};
  while (true) {
    const PgResult res = Local().db.Exec("SELECT status, reason FROM submissions WHERE id = $1",
                                         {std::to_string(id)});
    if (res.rows() == 1 && res.text(0, 0) != "pending") {
      answer["status"] = res.text(0, 0);
      if (!res.null(0, 1)) answer["reason"] = res.text(0, 1);
      return {200, answer};
    }
    if (std::chrono::steady_clock::now() >= until) return {202, answer};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool Api::TakeJob(const QueueConfig& queue) {
  PgConnection& db = Local().db;
  // Claimed in one statement: the row lock of FOR UPDATE SKIP LOCKED keeps two verifiers off
  // one job, and the claim's time is the lease a dead verifier's job waits out.
  const PgResult job = db.Exec(
      "UPDATE submissions SET claimed_at = now(), claimed_by = $1, attempts = attempts + 1 "
      "WHERE id = (SELECT id FROM submissions WHERE status = 'pending' AND (claimed_by IS NULL "
      "OR claimed_at < now() - make_interval(secs => $2::int)) ORDER BY id LIMIT 1 "
      "FOR UPDATE SKIP LOCKED) RETURNING id, recording, attempts",
      {queue.name, std::to_string(queue.leaseSeconds)}, false);
  if (job.rows() == 0) return false;
  const long long id = job.integer(0, 0);
  Verdict v;
  if (job.integer(0, 2) > queue.maxAttempts) {
    v.outcome = Verdict::Outcome::Failed;
    v.reason = "its replay was started " + std::to_string(queue.maxAttempts) +
               " times and never finished";
  } else {
    std::mutex m;
    std::condition_variable cv;
    bool have = false;
    verifier_.Submit(job.text(0, 1), [&](const Verdict& verdict) {
      std::lock_guard<std::mutex> lock(m);
      v = verdict;
      have = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return have; });
  }
  if (v.outcome == Verdict::Outcome::Failed)
    Log("warning: submission " + std::to_string(id) + " could not be replayed: " + v.reason);
  Record(id, v);
  return true;
}

void Api::RepairBoards(int seconds) {
  Conns& c = Local();
  const PgResult res = c.db.Exec(
      "SELECT b.board, b.player_id, b.score, p.name FROM best_scores b JOIN players p ON p.id = "
      "b.player_id WHERE b.achieved_at > now() - make_interval(secs => $1) ORDER BY b.board",
      {std::to_string(seconds)});
  const std::string runId = c.redis.RunId();
  for (int first = 0; first < res.rows();) {
    const std::string board = res.text(first, 0);
    int end = first;
    std::vector<std::string> zadd = {"ZADD", BoardKey(board), "GT"}, hset = {"HSET", NamesKey(board)};
    for (; end < res.rows() && res.text(end, 0) == board && end - first < 20000; ++end) {
      zadd.push_back(res.text(end, 2));
      zadd.push_back(res.text(end, 1));
      hset.push_back(res.text(end, 1));
      hset.push_back(res.text(end, 3));
    }
    // A board not built on this Redis instance is rebuilt whole by its next read instead.
    const RedisReply mark = c.redis.Command({"GET", BuiltKey(board)});
    if (mark.kind == RedisReply::Kind::String && mark.text == runId) c.redis.Pipeline({zadd, hset});
    first = end;
  }
  if (res.rows() > 0) ForgetTops();
}

void Api::ServeQueue(const QueueConfig& queue, const std::atomic<bool>& stop) {
  // A verifier stopped between a verdict's commit and its board write leaves the board short
  // of that score: what the last leases could have held goes to the board again.
  try {
    RepairBoards(queue.leaseSeconds + 60);
  } catch (const std::exception& e) {
    Log("warning: verifier: the board could not be checked: " + std::string(e.what()));
  }
  std::vector<std::thread> workers;
  for (int i = 0; i < queue.workers; ++i)
    workers.emplace_back([this, &queue, &stop] {
      while (!stop) {
        bool took = false;
        try {
          took = TakeJob(queue);
        } catch (const std::exception& e) {
          // The stores are away (a failover, a cut link): the job, if one was claimed, waits
          // out its lease; this worker tries again shortly.
          Log("warning: verifier: " + std::string(e.what()));
        }
        if (!took)
          for (int t = 0; t < 5 && !stop; ++t)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    });
  for (auto& w : workers) w.join();
}

void Api::Verify(long long id, const std::string& recording, std::shared_ptr<Pending> pending) {
  verifier_.Submit(recording, [this, id, pending](const Verdict& v) {
    Verdict recorded = v;
    if (v.outcome == Verdict::Outcome::Failed)
      Log("warning: submission " + std::to_string(id) + " could not be replayed: " + v.reason);
    try {
      Record(id, v);
    } catch (const std::exception& e) {
      // The verdict could not be stored: the submission stays pending, and a sweep replays it.
      Log("warning: the verdict of submission " + std::to_string(id) +
          " could not be stored: " + e.what());
      recorded.outcome = Verdict::Outcome::Failed;
    }
    if (!pending) return;
    std::lock_guard<std::mutex> lock(pending->mutex);
    if (recorded.outcome == Verdict::Outcome::Failed && v.outcome != Verdict::Outcome::Failed)
      return;  // the verdict was not stored: answered "pending"
    pending->verdict = recorded;
    pending->have = true;
    pending->done.notify_all();
  });
}

void Api::Record(long long id, const Verdict& v) {
  Conns& c = Local();
  const bool accepted = v.outcome == Verdict::Outcome::Accepted;
  // A replay that could not be judged is a rejection too: it names why, and the player's
  // client may submit the record again.
  const std::string reason = accepted ? "" : v.outcome == Verdict::Outcome::Failed
                                                  ? "not verified: " + v.reason
                                                  : v.reason;
  const PgResult res = c.db.Exec(
      "WITH s AS (UPDATE submissions SET status = $2, reason = nullif($3, ''), replayed_km = $4, "
      "verified_at = now() WHERE id = $1 AND status = 'pending' RETURNING id, player_id, board, "
      "score, recording), "
      "b AS (INSERT INTO best_scores (player_id, board, score, submission_id, recording) "
      "SELECT player_id, board, score, id, recording FROM s WHERE $2 = 'accepted' "
      "ON CONFLICT (player_id, board) DO UPDATE SET score = EXCLUDED.score, "
      "submission_id = EXCLUDED.submission_id, recording = EXCLUDED.recording, "
      "achieved_at = now() WHERE best_scores.score < EXCLUDED.score RETURNING player_id, board, "
      "score) "
      "SELECT b.player_id, b.board, b.score, p.name FROM b JOIN players p ON p.id = b.player_id",
      {std::to_string(id), accepted ? "accepted" : "rejected", reason,
       std::to_string(v.heightKm)});
  if (res.rows() == 0) return;
  const std::string player = res.text(0, 0), board = res.text(0, 1), score = res.text(0, 2);
  try {
    c.redis.Pipeline({{"ZADD", BoardKey(board), "GT", score, player},
                      {"HSET", NamesKey(board), player, res.text(0, 3)}});
  } catch (const RedisUnavailable&) {
    // The board is rebuilt from PostgreSQL when Redis is back empty; a Redis that kept its
    // data is told to rebuild by the missing mark.
    try {
      c.redis.Command({"DEL", BuiltKey(board)});
    } catch (const RedisUnavailable&) {
    }
  }
  ForgetTops();
}

Response Api::Submission(const Target& t, long long player) {
  const std::optional<std::int64_t> id = SubmissionId(t.id);
  if (!id) return Error(404, "NotFound", "no such submission");
  const PgResult res = Local().db.Exec(
      "SELECT status, reason, score FROM submissions WHERE id = $1 AND player_id = $2",
      {std::to_string(*id), std::to_string(player)});
  if (res.rows() != 1) return Error(404, "NotFound", "no such submission");
  Json answer = {{"submissionId", std::to_string(*id)},
                 {"status", res.text(0, 0)},
                 {"score", res.integer(0, 2)}};
  if (!res.null(0, 1)) answer["reason"] = res.text(0, 1);
  return {200, answer};
}

bool Api::EnsureBoard(const std::string& board) {
  RedisConnection& redis = Local().redis;
  // The mark names the instance that was built: another one (a promoted replica, a restart
  // from a file a second behind) may lack the last scores, so it is built again.
  const std::string runId = redis.RunId();
  const RedisReply mark = redis.Command({"GET", BuiltKey(board)});
  if (mark.kind == RedisReply::Kind::String && mark.text == runId) return true;
  // One instance rebuilds; the others read from PostgreSQL meanwhile.
  const RedisReply lock = redis.Command({"SET", LockKey(board), "1", "NX", "EX", "120"});
  if (lock.kind != RedisReply::Kind::String) return false;
  const auto began = std::chrono::steady_clock::now();
  const std::string temp = BoardKey(board) + ":rebuild";
  const std::string tempNames = NamesKey(board) + ":rebuild";
  redis.Pipeline({{"DEL", temp}, {"DEL", tempNames}});
  PgConnection& db = Local().db;
  long long count = 0;
  const PgResult start = db.Exec("SELECT extract(epoch FROM now())::bigint");
  const long long startedAt = start.integer(0, 0);
  // One pass over the tables through a cursor, a page at a time, each page written to Redis
  // in one round trip; the cursor lives in a transaction of its own.
  db.Exec("BEGIN", {}, false);
  try {
    db.Exec(
        "DECLARE board_copy NO SCROLL CURSOR FOR SELECT b.player_id, b.score, p.name FROM "
        "best_scores b JOIN players p ON p.id = b.player_id WHERE b.board = $1",
        {board}, false);
    while (true) {
      const PgResult page = db.Exec("FETCH 20000 FROM board_copy", {}, false);
      if (page.rows() == 0) break;
      std::vector<std::string> zadd = {"ZADD", temp}, hset = {"HSET", tempNames};
      zadd.reserve(2 + 2 * static_cast<std::size_t>(page.rows()));
      hset.reserve(2 + 2 * static_cast<std::size_t>(page.rows()));
      for (int i = 0; i < page.rows(); ++i) {
        zadd.push_back(page.text(i, 1));
        zadd.push_back(page.text(i, 0));
        hset.push_back(page.text(i, 0));
        hset.push_back(page.text(i, 2));
      }
      // The lock is held on while the copy runs: a board of millions takes longer than its
      // first two minutes on a slow machine, and a second rebuild must not start into the
      // same copy meanwhile.
      redis.Pipeline({zadd, hset, {"EXPIRE", LockKey(board), "120"}});
      count += page.rows();
    }
    db.Exec("COMMIT", {}, false);
  } catch (...) {
    // The connection is left out of the failed transaction for the requests that use it next.
    try {
      db.Exec("ROLLBACK", {}, false);
    } catch (const std::exception&) {
    }
    throw;
  }
  if (count > 0)
    redis.Pipeline({{"RENAME", temp, BoardKey(board)}, {"RENAME", tempNames, NamesKey(board)}});
  else
    redis.Pipeline({{"DEL", BoardKey(board)}, {"DEL", NamesKey(board)}});
  // Scores accepted while the copy ran may have gone into the board it replaced.
  const PgResult late = db.Exec(
      "SELECT b.player_id, b.score, p.name FROM best_scores b JOIN players p ON p.id = "
      "b.player_id WHERE b.board = $1 AND b.achieved_at >= to_timestamp($2 - 2)",
      {board, std::to_string(startedAt)});
  for (int first = 0; first < late.rows(); first += 20000) {
    std::vector<std::string> zadd = {"ZADD", BoardKey(board), "GT"}, hset = {"HSET", NamesKey(board)};
    for (int i = first; i < std::min(late.rows(), first + 20000); ++i) {
      zadd.push_back(late.text(i, 1));
      zadd.push_back(late.text(i, 0));
      hset.push_back(late.text(i, 0));
      hset.push_back(late.text(i, 2));
    }
    redis.Pipeline({zadd, hset});
  }
  redis.Pipeline({{"SET", BuiltKey(board), runId}, {"DEL", LockKey(board)}});
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              began)
                        .count();
  ForgetTops();
  Log("board " + board + " rebuilt from PostgreSQL: " + std::to_string(count) + " entries in " +
      std::to_string(static_cast<long long>(ms)) + " ms");
  return true;
}

namespace {

/// One round trip for a board read: the mark (0 when the board must be rebuilt: no mark, or
/// one naming another Redis instance than ARGV[3], the one read), the player's
/// rank and score (-1 and "" for a top read or a player not on the board), the first rank read,
/// then member, score and name of each entry.
constexpr const char* kBoardRead = R"(
if redis.call('GET', KEYS[3]) ~= ARGV[3] then return {0} end
local from, to, rank, score = 0, tonumber(ARGV[2]) - 1, -1, ''
if ARGV[1] == 'around' then
  local r = redis.call('ZREVRANK', KEYS[1], ARGV[4])
  if not r then return {1, -1, '', 0} end
  rank = r
  score = redis.call('ZSCORE', KEYS[1], ARGV[4])
  from = math.max(0, r - tonumber(ARGV[2]))
  to = r + tonumber(ARGV[2])
end
local range = redis.call('ZREVRANGE', KEYS[1], from, to, 'WITHSCORES')
local out = {1, rank, score, from}
for i = 1, #range, 2 do
  out[#out + 1] = range[i]
  out[#out + 1] = range[i + 1]
  out[#out + 1] = redis.call('HGET', KEYS[2], range[i]) or ''
end
return out
)";

}  // namespace

std::optional<Api::BoardRead> Api::ReadBoard(const std::string& board, const std::string& mode,
                                             int count, const std::string& player) {
  RedisConnection& redis = Local().redis;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The instance's run id is asked for each time: a failover in between changes it.
    std::vector<std::string> args = {BoardKey(board), NamesKey(board), BuiltKey(board), mode,
                                     std::to_string(count), redis.RunId()};
    if (!player.empty()) args.push_back(player);
    const RedisReply r = redis.Script(kBoardRead, args, 3);
    if (r.kind != RedisReply::Kind::Array || r.items.empty())
      throw RedisUnavailable("the board read failed: " + r.text.substr(0, 80));
    if (r.items[0].integer == 0) {
      // No mark: rebuilt from PostgreSQL here, or by another instance meanwhile.
      if (attempt == 0 && EnsureBoard(board)) continue;
      return std::nullopt;
    }
    BoardRead read;
    read.rank = r.items[1].integer;
    read.score = r.items[2].text.empty() ? -1 : std::stoll(r.items[2].text);
    const long long from = r.items[3].integer;
    read.entries = Json::array();
    for (std::size_t i = 4; i + 2 < r.items.size(); i += 3) {
      const std::string& id = r.items[i].text;
      read.entries.push_back({{"rank", from + static_cast<long long>((i - 4) / 3) + 1},
                              {"playerId", id},
                              {"name", ShownName(r.items[i + 2].text, id)},
                              {"score", std::stoll(r.items[i + 1].text)}});
    }
    return read;
  }
  return std::nullopt;
}

std::optional<Json> Api::CachedTop(const std::string& board, int count) {
  if (config_.topCacheMs <= 0) return std::nullopt;
  std::lock_guard<std::mutex> lock(tops_.mutex);
  auto it = tops_.boards.find(board);
  if (it == tops_.boards.end()) return std::nullopt;
  const TopCache::Slot& slot = it->second[static_cast<std::size_t>(count)];
  if (!slot.valid ||
      std::chrono::steady_clock::now() - slot.at > std::chrono::milliseconds(config_.topCacheMs))
    return std::nullopt;
  return slot.entries;
}

std::uint64_t Api::TopGeneration() {
  std::lock_guard<std::mutex> lock(tops_.mutex);
  return tops_.generation;
}

void Api::KeepTop(const std::string& board, int count, const Json& entries,
                  std::uint64_t generation) {
  if (config_.topCacheMs <= 0) return;
  std::lock_guard<std::mutex> lock(tops_.mutex);
  if (generation != tops_.generation) return;
  TopCache::Slot& slot = tops_.boards[board][static_cast<std::size_t>(count)];
  slot.at = std::chrono::steady_clock::now();
  slot.entries = entries;
  slot.valid = true;
}

void Api::ForgetTops() {
  std::lock_guard<std::mutex> lock(tops_.mutex);
  tops_.boards.clear();
  ++tops_.generation;
}

Response Api::Top(const Target& t) {
  if (!IsLeaderboardId(t.board)) return Error(400, "InvalidRequest", "unknown leaderboard");
  Refusal why;
  const std::optional<int> count = CountParam(t.query, 1, 100, 10, why);
  if (!count) return Refused(why);
  // The top list changes only when a verified score or a name reaches it: many players asking
  // within a fraction of a second share one read of Redis.
  if (auto kept = CachedTop(t.board, *count)) return {200, Json{{"entries", std::move(*kept)}}};
  const std::uint64_t generation = TopGeneration();
  if (auto read = ReadBoard(t.board, "top", *count, "")) {
    KeepTop(t.board, *count, read->entries, generation);
    return {200, Json{{"entries", read->entries}}};
  }
  // While another instance rebuilds the board, PostgreSQL answers.
  const PgResult res = Local().db.Exec(
      "SELECT b.player_id, b.score, p.name FROM best_scores b JOIN players p ON p.id = "
      "b.player_id WHERE b.board = $1 ORDER BY b.score DESC, b.player_id::text DESC LIMIT $2",
      {t.board, std::to_string(*count)});
  Json entries = Json::array();
  for (int i = 0; i < res.rows(); ++i)
    entries.push_back({{"rank", i + 1},
                       {"playerId", res.text(i, 0)},
                       {"name", ShownName(res.text(i, 2), res.text(i, 0))},
                       {"score", res.integer(i, 1)}});
  return {200, Json{{"entries", entries}}};
}

Response Api::Around(const Target& t, long long player) {
  if (!IsLeaderboardId(t.board)) return Error(400, "InvalidRequest", "unknown leaderboard");
  Refusal why;
  const std::optional<int> count = CountParam(t.query, 0, 25, 2, why);
  if (!count) return Refused(why);
  const auto read = ReadBoard(t.board, "around", *count, std::to_string(player));
  if (!read) {
    Response resp = Error(503, "Unavailable", "the board is being rebuilt; try again");
    resp.retryAfter = 2;
    return resp;
  }
  if (read->rank < 0)
    return {200, Json{{"rank", nullptr}, {"score", nullptr}, {"entries", Json::array()}}};
  return {200, Json{{"rank", read->rank + 1}, {"score", read->score}, {"entries", read->entries}}};
}

Response Api::Unlock(const Request& r, const Target& t, long long player) {
  if (!IsAchievementId(t.id)) return Error(400, "InvalidRequest", "unknown achievement");
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Refused(why);
  auto req = ReadUnlock(*body, why);
  if (!req) return Refused(why);
  // The key's answer says whether this unlock was the first; a repeat answers the same.
  const PgResult res = Local().db.Exec(
      "WITH prior AS (SELECT 1 FROM achievements WHERE player_id = $1 AND id = $3), "
      "k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) "
      "SELECT $1, $2, 'unlock', $3 || CASE WHEN EXISTS (SELECT 1 FROM prior) THEN ':0' ELSE ':1' "
      "END ON CONFLICT DO NOTHING RETURNING answer), "
      "a AS (INSERT INTO achievements (player_id, id) SELECT $1, $3 WHERE EXISTS (SELECT 1 FROM k) "
      "ON CONFLICT DO NOTHING RETURNING extract(epoch FROM unlocked_at)::bigint AS at) "
      "SELECT (SELECT answer FROM k), "
      "(SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2), "
      "(SELECT at FROM a), "
      "(SELECT extract(epoch FROM unlocked_at)::bigint FROM achievements WHERE player_id = $1 "
      "AND id = $3)",
      {std::to_string(player), req->idempotencyKey, t.id});
  std::string answer;
  bool duplicate = false;
  if (!res.null(0, 0)) {
    answer = res.text(0, 0);
  } else {
    const std::string before = KeptAnswer(player, req->idempotencyKey, res, 1);
    if (before.rfind("unlock:", 0) != 0)
      return Error(400, "InvalidRequest", "the idempotencyKey was used for another call");
    answer = before.substr(7);
    duplicate = true;
  }
  const std::string id = answer.substr(0, answer.rfind(':'));
  long long at = !res.null(0, 2) ? res.integer(0, 2) : Epoch(res, 0, 3);
  if (id != t.id) {
    const PgResult other = Local().db.Exec(
        "SELECT extract(epoch FROM unlocked_at)::bigint FROM achievements WHERE player_id = $1 "
        "AND id = $2",
        {std::to_string(player), id});
    at = other.rows() ? other.integer(0, 0) : 0;
  }
  return {200, Json{{"id", id},
                    {"unlockedAt", at},
                    {"newlyUnlocked", answer.back() == '1'},
                    {"duplicate", duplicate}}};
}

Response Api::Achievements(long long player) {
  const PgResult res = Local().db.Exec(
      "SELECT id, extract(epoch FROM unlocked_at)::bigint FROM achievements WHERE player_id = $1",
      {std::to_string(player)});
  Json list = Json::array();
  for (const std::string& id : AchievementIds()) {
    Json a = {{"id", id}, {"unlocked", false}, {"unlockedAt", nullptr}};
    for (int i = 0; i < res.rows(); ++i)
      if (res.text(i, 0) == id) {
        a["unlocked"] = true;
        a["unlockedAt"] = res.integer(i, 1);
      }
    list.push_back(a);
  }
  return {200, Json{{"achievements", list}}};
}

void Api::Sweep() {
  try {
    // Scores whose writer stopped before the board got them (see ServeQueue).
    RepairBoards(120);
  } catch (const std::exception& e) {
    Log("warning: sweep: the board could not be checked: " + std::string(e.what()));
  }
  try {
    PgConnection& db = Local().db;
    if (!config_.queueOnly) {
      // Submissions whose replay was asked for long ago and never judged (an instance stopped
      // or lost its database meanwhile) are claimed by one instance and replayed again.
      const PgResult stale = db.Exec(
          "UPDATE submissions SET claimed_at = now() WHERE id IN (SELECT id FROM submissions "
          "WHERE status = 'pending' AND claimed_at < now() - interval '2 minutes' ORDER BY id "
          "LIMIT 20 FOR UPDATE SKIP LOCKED) RETURNING id, recording");
      for (int i = 0; i < stale.rows(); ++i) Verify(stale.integer(i, 0), stale.text(i, 1));
    }
    db.Exec(
        "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE "
        "expires_at < now() - interval '1 day' LIMIT 1000)");
    db.Exec(
        "DELETE FROM profile_codes WHERE code_hash IN (SELECT code_hash FROM profile_codes WHERE "
        "expires_at < now() - interval '1 hour' LIMIT 1000)");
  } catch (const std::exception& e) {
    Log("warning: sweep: " + std::string(e.what()));
  }
}

}  // namespace skybird::server
