// The committers: each takes what is queued, writes it in one statement (so one transaction),
// and answers every update in it once that has committed.
#include "server/stat_batch.h"

#include <set>
#include <utility>

#include "server/log.h"
#include "server/pg.h"

namespace skybird::server {

using Json = nlohmann::json;

namespace {

Response Unavailable() {
  Response r{503, Json{{"error", "Unavailable"}, {"message", "the database is unavailable; try again"}}};
  r.retryAfter = 1;
  return r;
}

Response Internal() {
  return Response{500, Json{{"error", "Internal"}, {"message", "the server failed on this request"}}};
}

/// The answer for an account deleted while its update waited: as for its gone session.
Response Gone() {
  return Response{401, Json{{"error", "Unauthorized"}, {"message", "a valid session token is needed"}}};
}

Response Applied(long long n, bool duplicate) {
  return Response{200, Json{{"applied", n}, {"duplicate", duplicate}}};
}

/// The answer to an update whose key was there before, from its kept "kind:answer".
Response Repeated(const std::string& kept) {
  if (kept.rfind("statistics:", 0) != 0)
    return Response{400, Json{{"error", "InvalidRequest"},
                              {"message", "the idempotencyKey was used for another call"}}};
  return Applied(std::stoll(kept.substr(11)), true);
}

/// A PostgreSQL array literal: each element quoted with its quotes and backslashes escaped
/// when QUOTED (text), as it stands otherwise (whole numbers). Sent as one bound parameter.
template <typename T, typename F>
std::string ArrayOf(const std::vector<T>& items, F text, bool quoted) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    if (!quoted) {
      out += text(items[i]);
      continue;
    }
    out += '"';
    for (char c : text(items[i])) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

// The keys that a committed transaction wrote while this statement ran are not in its
// snapshot: a new statement sees them.
std::string KeptAnswer(PgConnection& db, long long player, const std::string& key) {
  const PgResult again = db.Exec(
      "SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2",
      {std::to_string(player), key});
  return again.rows() == 1 && !again.null(0, 0) ? again.text(0, 0) : "";
}

}  // namespace

StatBatcher::StatBatcher(std::string databaseUrl, int committers, int maxBatch)
    : url_(std::move(databaseUrl)), maxBatch_(std::max(1, maxBatch)) {
  for (int i = 0; i < std::max(1, committers); ++i) threads_.emplace_back([this] { Run(); });
}

StatBatcher::~StatBatcher() { Stop(); }

void StatBatcher::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void StatBatcher::Submit(StatUpdate u, std::function<void(Response)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      queue_.push_back(Item{std::move(u), std::move(done)});
      wake_.notify_one();
      return;
    }
  }
  done(Unavailable());
}

std::vector<StatBatcher::Item> StatBatcher::Take() {
  std::vector<Item> batch;
  std::set<std::pair<long long, std::string>> keys;
  for (auto it = queue_.begin(); it != queue_.end() && static_cast<int>(batch.size()) < maxBatch_;) {
    if (!keys.emplace(it->update.player, it->update.key).second) {
      ++it;
      continue;
    }
    batch.push_back(std::move(*it));
    it = queue_.erase(it);
  }
  return batch;
}

void StatBatcher::Run() {
  PgConnection db(url_);
  while (true) {
    std::vector<Item> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A transaction starts at once when none is under way; while one is, the updates wait
      // for it to end and go in the next together, unless a full batch is waiting already.
      // So a commit is shared by as many updates as arrived during the one before it, and
      // under a burst the other committers take full batches.
      wake_.wait(lock, [&] {
        return stopping_ || (!queue_.empty() && (inFlight_ == 0 ||
                                                 static_cast<int>(queue_.size()) >= maxBatch_));
      });
      if (queue_.empty()) return;  // stopping, and all that was queued is answered
      batch = Take();
      ++inFlight_;
      if (!queue_.empty()) wake_.notify_one();
    }
    Commit(db, batch);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
    }
    wake_.notify_one();
  }
}

Response StatBatcher::CommitOne(PgConnection& db, const StatUpdate& u) {
  const std::string applied = std::to_string(u.names.size());
  const PgResult res = db.Exec(
      "WITH k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) "
      "VALUES ($1, $2, 'statistics', $3) ON CONFLICT DO NOTHING RETURNING 1), "
      "s AS (SELECT name, value, ord FROM unnest($4::text[], $5::int[]) WITH ORDINALITY "
      "AS t(name, value, ord) WHERE EXISTS (SELECT 1 FROM k)), "
      "e AS (INSERT INTO stat_events (player_id, name, value, game_version) "
      "SELECT $1, name, value, $6 FROM s ORDER BY ord RETURNING 1), "
      "l AS (INSERT INTO stat_latest (player_id, name, value, updated_at) "
      "SELECT DISTINCT ON (name) $1, name, value, now() FROM s ORDER BY name, ord DESC "
      "ON CONFLICT (player_id, name) DO UPDATE SET value = EXCLUDED.value, "
      "updated_at = EXCLUDED.updated_at RETURNING 1) "
      "SELECT (SELECT count(*) FROM k), "
      "(SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2)",
      {std::to_string(u.player), u.key, applied,
       ArrayOf(u.names, [](const std::string& s) { return s; }, true),
       ArrayOf(u.values, [](std::int32_t v) { return std::to_string(v); }, false), u.gameVersion});
  if (res.integer(0, 0) == 1) return Applied(static_cast<long long>(u.names.size()), false);
  const std::string kept = res.null(0, 1) ? KeptAnswer(db, u.player, u.key) : res.text(0, 1);
  return Repeated(kept);
}

void StatBatcher::Commit(PgConnection& db, std::vector<Item>& batch) {
  // The updates as parallel arrays: one row per update, one per statistic naming its update.
  std::vector<long long> players;
  std::vector<std::string> keys, answers, versions, names;
  std::vector<std::int32_t> values;
  std::vector<long long> owners;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const StatUpdate& u = batch[i].update;
    players.push_back(u.player);
    keys.push_back(u.key);
    answers.push_back(std::to_string(u.names.size()));
    versions.push_back(u.gameVersion);
    for (std::size_t j = 0; j < u.names.size(); ++j) {
      owners.push_back(static_cast<long long>(i) + 1);
      names.push_back(u.names[j]);
      values.push_back(u.values[j]);
    }
  }
  const auto text = [](const std::string& s) { return s; };
  const auto number = [](auto v) { return std::to_string(v); };
  std::vector<Response> answers_out(batch.size());
  try {
    // Rows are written in player order, so two transactions touching the same players'
    // latest values wait for each other rather than deadlock. A player deleted meanwhile gets
    // no rows (and its update the answer a deleted account's session gets).
    const PgResult res = db.Exec(
        "WITH i AS (SELECT * FROM unnest($1::bigint[], $2::text[], $3::text[], $4::text[]) "
        "WITH ORDINALITY AS t(player, key, answer, version, idx)), "
        "k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) "
        "SELECT player, key, 'statistics', answer FROM i WHERE EXISTS "
        "(SELECT 1 FROM players p WHERE p.id = i.player) ORDER BY player, key "
        "ON CONFLICT DO NOTHING RETURNING player_id, key), "
        "f AS (SELECT i.* FROM i JOIN k ON k.player_id = i.player AND k.key = i.key), "
        "s AS (SELECT f.idx, f.player, f.version, st.name, st.value, st.ord FROM "
        "unnest($5::bigint[], $6::text[], $7::int[]) WITH ORDINALITY AS st(item, name, value, ord) "
        "JOIN f ON f.idx = st.item), "
        "e AS (INSERT INTO stat_events (player_id, name, value, game_version) "
        "SELECT player, name, value, version FROM s ORDER BY idx, ord), "
        "l AS (INSERT INTO stat_latest (player_id, name, value, updated_at) "
        "SELECT player, name, value, now() FROM (SELECT DISTINCT ON (player, name) player, name, "
        "value FROM s ORDER BY player, name, idx DESC, ord DESC) last ORDER BY player, name "
        "ON CONFLICT (player_id, name) DO UPDATE SET value = EXCLUDED.value, "
        "updated_at = EXCLUDED.updated_at) "
        "SELECT i.idx, f.idx IS NOT NULL, (SELECT kind || ':' || answer FROM idempotency_keys ik "
        "WHERE ik.player_id = i.player AND ik.key = i.key), "
        "EXISTS (SELECT 1 FROM players p WHERE p.id = i.player) "
        "FROM i LEFT JOIN f ON f.idx = i.idx ORDER BY i.idx",
        {ArrayOf(players, number, false), ArrayOf(keys, text, true), ArrayOf(answers, text, false),
         ArrayOf(versions, text, true), ArrayOf(owners, number, false), ArrayOf(names, text, true),
         ArrayOf(values, number, false)});
    if (res.rows() != static_cast<int>(batch.size()))
      throw PgError("a statistics batch answered " + std::to_string(res.rows()) + " rows for " +
                    std::to_string(batch.size()));
    for (int row = 0; row < res.rows(); ++row) {
      const std::size_t i = static_cast<std::size_t>(res.integer(row, 0)) - 1;
      const StatUpdate& u = batch[i].update;
      if (res.text(row, 1) == "t") {
        answers_out[i] = Applied(static_cast<long long>(u.names.size()), false);
      } else if (!res.null(row, 2)) {
        answers_out[i] = Repeated(res.text(row, 2));
      } else if (res.text(row, 3) != "t") {
        answers_out[i] = Gone();
      } else {
        answers_out[i] = Repeated(KeptAnswer(db, u.player, u.key));
      }
    }
  } catch (const PgUnavailable& e) {
    Log("warning: " + std::string(e.what()));
    for (auto& a : answers_out) a = Unavailable();
  } catch (const std::exception& e) {
    // Refused as a whole (an account deleted at the same moment, say): each update is sent
    // on its own, so only the one at fault fails.
    Log("warning: a statistics batch of " + std::to_string(batch.size()) +
        " was refused, sent one by one: " + e.what());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      try {
        answers_out[i] = CommitOne(db, batch[i].update);
      } catch (const PgUnavailable&) {
        answers_out[i] = Unavailable();
      } catch (const PgMissingReference&) {
        answers_out[i] = Gone();
      } catch (const std::exception& one) {
        Log("error: " + std::string(one.what()));
        answers_out[i] = Internal();
      }
    }
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(std::move(answers_out[i]));
}

}  // namespace skybird::server
