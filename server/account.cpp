// "Delete my data": the account and everything kept of it, in PostgreSQL and on the boards.
#include "server/api.h"
#include "server/log.h"
#include "server/pg.h"
#include "server/redis.h"
#include "server/request.h"

namespace skybird::server {

using Json = nlohmann::json;

Response Api::DeleteAccount(long long player, PgConnection& db, RedisConnection& redis) {
  const std::string id = std::to_string(player);
  // Off every board first (Redis down: 503, and nothing is deleted yet), then from
  // PostgreSQL, then off the boards again for a score verified in between.
  auto offBoards = [&] {
    for (const std::string& board : LeaderboardIds())
      redis.Pipeline({{"ZREM", "lb:" + board, id}, {"HDEL", "lbn:" + board, id}});
  };
  offBoards();
  // One statement, so it is all gone or nothing is: the foreign keys are checked at its end,
  // when the rows that point at the player are gone with it.
  const PgResult res = db.Exec(
      "WITH b AS (DELETE FROM best_scores WHERE player_id = $1),"
      " s AS (DELETE FROM submissions WHERE player_id = $1),"
      " e AS (DELETE FROM stat_events WHERE player_id = $1),"
      " l AS (DELETE FROM stat_latest WHERE player_id = $1),"
      " a AS (DELETE FROM achievements WHERE player_id = $1),"
      " k AS (DELETE FROM idempotency_keys WHERE player_id = $1),"
      " t AS (DELETE FROM sessions WHERE player_id = $1),"
      " p AS (DELETE FROM players WHERE id = $1 RETURNING id)"
      " SELECT count(*) FROM p",
      {id});
  sessions_.ForgetPlayer(player);
  if (res.rows() != 1 || res.integer(0, 0) != 1)
    return Response{404, Json{{"error", "AccountNotFound"}, {"message", "there is no such account"}}};
  try {
    offBoards();
  } catch (const RedisUnavailable&) {
    Log("warning: a deleted account may stay on a board until Redis is back and the board rebuilt");
  }
  ForgetTops();
  return Response{200, Json{{"deleted", true}}};
}

}  // namespace skybird::server
