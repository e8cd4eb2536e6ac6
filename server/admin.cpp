// The operators' page: one HTML page with its charting library built in, and the figures it
// draws, both behind the operators' token.
#include <sodium.h>

#include "server/admin_page.h"
#include "server/api.h"
#include "server/crypto.h"
#include "server/pg.h"

namespace skybird::server {

using Json = nlohmann::json;

namespace {

Response AdminError(int status, const std::string& code, const std::string& message) {
  return Response{status, Json{{"error", code}, {"message", message}}};
}

// Attempt ends as the game counts them (AttemptEnd in game/play/game_controller.h).
const char* EndName(long long cause) {
  switch (cause) {
    case 1: return "won";
    case 2: return "ground";
    case 3: return "hazard";
    case 4: return "out of shots";
    default: return "other";
  }
}

// The window the page shows: the last 30 days.
constexpr const char* kSince = "now() - interval '30 days'";

}  // namespace

bool Api::IsAdmin(const Request& r) const {
  if (config_.adminToken.empty()) return false;
  constexpr std::string_view kBearer = "Bearer ";
  const std::string_view h = r.authorization;
  if (h.size() <= kBearer.size() || h.substr(0, kBearer.size()) != kBearer) return false;
  // Hashes of both sides are of one length, so the comparison takes the same time whatever
  // was sent and however much of it matches.
  const std::string sent = Sha256(std::string(h.substr(kBearer.size())));
  const std::string kept = Sha256(config_.adminToken);
  return sodium_memcmp(sent.data(), kept.data(), sent.size()) == 0;
}

Response Api::AdminPage() {
  if (config_.adminToken.empty()) return AdminError(404, "NotFound", "no such call");
  // The page holds no figures: it asks for them with the token the operator gives it.
  Response r;
  r.contentType = "text/html; charset=utf-8";
  r.raw = AdminPageHtml();
  return r;
}

Response Api::AdminStats(const Request& req, PgConnection& db) {
  if (config_.adminToken.empty()) return AdminError(404, "NotFound", "no such call");
  if (!IsAdmin(req)) return AdminError(401, "Unauthorized", "the operators' token is needed");
  const std::string since = kSince;
  auto day = [](const char* col) {
    return std::string("extract(epoch from date_trunc('day', ") + col + "))::bigint";
  };
  Json out;

  // Players seen each day: those who logged in or sent a statistic.
  {
    const PgResult r = db.Exec(
        "SELECT d, count(DISTINCT player_id) FROM ("
        " SELECT " + day("at") + " AS d, player_id FROM stat_events WHERE at > " + since +
        " UNION ALL SELECT " + day("created_at") + ", player_id FROM sessions WHERE created_at > " +
        since + ") s GROUP BY d ORDER BY d");
    Json rows = Json::array();
    for (int i = 0; i < r.rows(); ++i) rows.push_back({{"day", r.integer(i, 0)}, {"players", r.integer(i, 1)}});
    out["dailyPlayers"] = rows;
  }
  // Starts and wins of each level.
  {
    const PgResult r = db.Exec(
        "SELECT value, count(*) FILTER (WHERE name = 'LevelStart'),"
        " count(*) FILTER (WHERE name = 'LevelWin') FROM stat_events"
        " WHERE name IN ('LevelStart', 'LevelWin') AND at > " + since +
        " GROUP BY value ORDER BY value");
    Json rows = Json::array();
    for (int i = 0; i < r.rows(); ++i)
      rows.push_back({{"level", r.integer(i, 0)}, {"starts", r.integer(i, 1)}, {"wins", r.integer(i, 2)}});
    out["levels"] = rows;
  }
  // How attempts ended.
  {
    const PgResult r = db.Exec(
        "SELECT value, count(*) FROM stat_events WHERE name = 'AttemptEnd' AND at > " + since +
        " GROUP BY value ORDER BY value");
    Json rows = Json::array();
    for (int i = 0; i < r.rows(); ++i)
      rows.push_back({{"cause", EndName(r.integer(i, 0))}, {"attempts", r.integer(i, 1)}});
    out["attemptEnds"] = rows;
  }
  // Coins and advertisements each day.
  {
    const PgResult r = db.Exec(
        "SELECT " + day("at") + " AS d,"
        " coalesce(sum(value) FILTER (WHERE name = 'CoinsEarned'), 0),"
        " coalesce(sum(value) FILTER (WHERE name = 'CoinsSpent'), 0),"
        " count(*) FILTER (WHERE name = 'AdRewarded'),"
        " count(*) FILTER (WHERE name = 'AdSimple') FROM stat_events"
        " WHERE name IN ('CoinsEarned', 'CoinsSpent', 'AdRewarded', 'AdSimple') AND at > " +
        since + " GROUP BY d ORDER BY d");
    Json coins = Json::array(), ads = Json::array();
    for (int i = 0; i < r.rows(); ++i) {
      coins.push_back({{"day", r.integer(i, 0)}, {"earned", r.integer(i, 1)}, {"spent", r.integer(i, 2)}});
      ads.push_back({{"day", r.integer(i, 0)}, {"rewarded", r.integer(i, 3)}, {"interstitial", r.integer(i, 4)}});
    }
    out["coins"] = coins;
    out["ads"] = ads;
  }
  // Score submissions each day, and the reasons replays were rejected for.
  {
    const PgResult r = db.Exec(
        "SELECT " + day("created_at") + " AS d, count(*) FILTER (WHERE status = 'accepted'),"
        " count(*) FILTER (WHERE status = 'rejected') FROM submissions WHERE created_at > " +
        since + " GROUP BY d ORDER BY d");
    Json rows = Json::array();
    for (int i = 0; i < r.rows(); ++i)
      rows.push_back({{"day", r.integer(i, 0)}, {"accepted", r.integer(i, 1)}, {"rejected", r.integer(i, 2)}});
    out["verification"] = rows;
    const PgResult why = db.Exec(
        "SELECT coalesce(reason, ''), count(*) FROM submissions WHERE status = 'rejected' AND"
        " created_at > " + since + " GROUP BY 1 ORDER BY 2 DESC, 1 LIMIT 10");
    Json reasons = Json::array();
    for (int i = 0; i < why.rows(); ++i)
      reasons.push_back({{"reason", why.text(i, 0)}, {"count", why.integer(i, 1)}});
    out["rejections"] = reasons;
  }
  // Which game versions sent them.
  {
    const PgResult r = db.Exec(
        "SELECT game_version, count(DISTINCT player_id), count(*) FROM stat_events WHERE at > " +
        since + " GROUP BY 1 ORDER BY 3 DESC LIMIT 20");
    Json rows = Json::array();
    for (int i = 0; i < r.rows(); ++i)
      rows.push_back({{"gameVersion", r.text(i, 0)}, {"players", r.integer(i, 1)}, {"events", r.integer(i, 2)}});
    out["gameVersions"] = rows;
  }
  return Response{200, out};
}

}  // namespace skybird::server
