// A profile that moves between devices: saved with a version, fetched by a one-time code typed
// on the other device, which then logs in as the code's account.
#include <cstdint>
#include <cstring>

#include "server/api.h"
#include "server/crypto.h"
#include "server/log.h"
#include "server/pg.h"
#include "server/redis.h"
#include "server/request.h"

namespace skybird::server {

using Json = nlohmann::json;

namespace {

/// How long a code can be used, and the window in which wrong codes are counted.
constexpr int kCodeSeconds = 600;
constexpr int kWrongWindowSeconds = 600;
/// Wrong codes a caller (by address, and by account) may try in that window.
constexpr int kWrongTries = 5;

Response Error(int status, const std::string& code, const std::string& message) {
  return Response{status, Json{{"error", code}, {"message", message}}};
}

/// What a code is kept as: its SHA-256, so the table never holds a usable code.
std::string CodeHash(const std::string& code) { return Bytea(Sha256("skybird-code:" + code)); }

/// kCodeDigits digits drawn evenly from the system's randomness.
std::string NewCode() {
  std::string code;
  while (code.size() < kCodeDigits) {
    const std::string bytes = RandomBytes(1);
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 250) code += static_cast<char>('0' + b % 10);  // 250 = 25 * 10: no digit favoured
  }
  return code;
}

std::string WrongKey(const char* what, const std::string& who) {
  return std::string("cw:") + what + ":" + Hex(Sha256(who)).substr(0, 24);
}

/// The profile's answer: the document as the object it was saved as.
Json ProfileAnswer(const PgResult& res, int row, int docCol) {
  Json doc = Json::parse(res.text(row, docCol), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) throw PgError("a stored profile is not a JSON object");
  return Json{{"profile", std::move(doc)},
              {"version", res.integer(row, docCol + 1)},
              {"savedAt", res.integer(row, docCol + 2)}};
}

}  // namespace

Response Api::SaveProfile(const Request& r, long long player, PgConnection& db) {
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Response{why.status, Json{{"error", why.code}, {"message", why.message}}};
  auto req = ReadProfileSave(*body, why);
  if (!req) return Response{why.status, Json{{"error", why.code}, {"message", why.message}}};
  // One statement: the document with the next version and the key that answers a repeat, or
  // nothing when the key was seen before. Two saves at once queue on the profile's row, so each
  // gets its own version.
  const PgResult res = db.Exec(
      "WITH p AS (INSERT INTO profiles (player_id, version, document) SELECT $1, 1, $3 WHERE NOT "
      "EXISTS (SELECT 1 FROM idempotency_keys WHERE player_id = $1 AND key = $2) "
      "ON CONFLICT (player_id) DO UPDATE SET version = profiles.version + 1, "
      "document = EXCLUDED.document, saved_at = now() "
      "RETURNING version, extract(epoch FROM saved_at)::bigint AS at), "
      "k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) "
      "SELECT $1, $2, 'profile', version::text || ':' || at::text FROM p RETURNING 1) "
      "SELECT (SELECT version FROM p), (SELECT at FROM p), (SELECT count(*) FROM k), "
      "(SELECT kind || ':' || answer FROM idempotency_keys WHERE player_id = $1 AND key = $2)",
      {std::to_string(player), req->idempotencyKey, req->document});
  if (!res.null(0, 0))
    return {200, Json{{"version", res.integer(0, 0)}, {"savedAt", res.integer(0, 1)},
                      {"duplicate", false}}};
  const std::string before = KeptAnswer(player, req->idempotencyKey, res, 3);
  if (before.rfind("profile:", 0) != 0)
    return Error(400, "InvalidRequest", "the idempotencyKey was used for another call");
  const std::string kept = before.substr(8);
  const std::size_t colon = kept.find(':');
  return {200, Json{{"version", std::stoll(kept.substr(0, colon))},
                    {"savedAt", std::stoll(kept.substr(colon + 1))},
                    {"duplicate", true}}};
}

Response Api::LoadProfile(long long player, PgConnection& db) {
  const PgResult res = db.Exec(
      "SELECT document, version, extract(epoch FROM saved_at)::bigint FROM profiles WHERE "
      "player_id = $1",
      {std::to_string(player)});
  if (res.rows() != 1) return Error(404, "NotFound", "no profile is saved for this account");
  return {200, ProfileAnswer(res, 0, 0)};
}

Response Api::MakeCode(long long player, PgConnection& db) {
  // A new code replaces the account's earlier ones. A code that is another account's, and still
  // usable, is not taken over: a fresh one is drawn.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string code = NewCode();
    const std::string hash = CodeHash(code);
    const PgResult res = db.Exec(
        "WITH p AS (SELECT version FROM profiles WHERE player_id = $1), "
        "d AS (DELETE FROM profile_codes WHERE player_id = $1 AND code_hash <> $2 AND EXISTS "
        "(SELECT 1 FROM p)), "
        "c AS (INSERT INTO profile_codes (code_hash, player_id, expires_at) "
        "SELECT $2, $1, now() + make_interval(secs => $3) FROM p "
        "ON CONFLICT (code_hash) DO UPDATE SET player_id = EXCLUDED.player_id, "
        "expires_at = EXCLUDED.expires_at, used_at = NULL "
        "WHERE profile_codes.expires_at <= now() OR profile_codes.used_at IS NOT NULL "
        "OR profile_codes.player_id = EXCLUDED.player_id "
        "RETURNING extract(epoch FROM expires_at)::bigint AS at) "
        "SELECT (SELECT version FROM p), (SELECT at FROM c)",
        {std::to_string(player), hash, std::to_string(kCodeSeconds)});
    if (res.null(0, 0))
      return Error(404, "NotFound", "save the profile to the account before asking for a code");
    if (res.null(0, 1)) continue;  // another account's live code: draw again
    return {200, Json{{"code", code},
                      {"expiresAt", res.integer(0, 1)},
                      {"expiresIn", kCodeSeconds},
                      {"version", res.integer(0, 0)}}};
  }
  throw PgError("no free one-time code was found");
}

int Api::CodeTriesLeft(const Request& r, long long player, RedisConnection& redis) {
  // Without Redis the counts cannot be kept, so no code is tried (RedisUnavailable: 503).
  const std::string byAddress = WrongKey("a", r.address);
  const std::string byPlayer = WrongKey("p", std::to_string(player));
  const auto replies = redis.Pipeline({{"GET", byAddress}, {"TTL", byAddress},
                                       {"GET", byPlayer}, {"TTL", byPlayer}});
  for (std::size_t i = 0; i < 4; i += 2) {
    const RedisReply& count = replies[i];
    if (count.kind == RedisReply::Kind::Error) throw RedisUnavailable("the try counts: " + count.text);
    if (count.kind == RedisReply::Kind::String && std::atoll(count.text.c_str()) >= kWrongTries)
      return replies[i + 1].integer > 0 ? static_cast<int>(replies[i + 1].integer)
                                        : kWrongWindowSeconds;
  }
  return 0;
}

void Api::CountWrongCode(const Request& r, long long player, RedisConnection& redis) {
  const std::string byAddress = WrongKey("a", r.address);
  const std::string byPlayer = WrongKey("p", std::to_string(player));
  const std::string window = std::to_string(kWrongWindowSeconds);
  // The window starts at the first wrong code and is not stretched by the next ones.
  redis.Pipeline({{"INCR", byAddress}, {"EXPIRE", byAddress, window, "NX"},
                  {"INCR", byPlayer}, {"EXPIRE", byPlayer, window, "NX"}});
}

Response Api::PeekCode(const Request& r, long long player, PgConnection& db,
                       RedisConnection& redis) {
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Error(why.status, why.code, why.message);
  auto req = ReadCode(*body, /*link=*/false, why);
  if (!req) return Error(why.status, why.code, why.message);
  if (int wait = CodeTriesLeft(r, player, redis)) {
    Response resp = Error(429, "RateLimited", "too many wrong codes; wait before the next");
    resp.retryAfter = wait;
    return resp;
  }
  const PgResult res = db.Exec(
      "SELECT c.player_id, extract(epoch FROM c.expires_at)::bigint, p.document, p.version, "
      "extract(epoch FROM p.saved_at)::bigint FROM profile_codes c JOIN profiles p ON "
      "p.player_id = c.player_id WHERE c.code_hash = $1 AND c.used_at IS NULL AND "
      "c.expires_at > now()",
      {CodeHash(req->code)});
  if (res.rows() != 1) {
    CountWrongCode(r, player, redis);
    return Error(404, "NotFound", "the code is wrong, used or expired");
  }
  Json answer = ProfileAnswer(res, 0, 2);
  answer["playerId"] = res.text(0, 0);
  answer["expiresAt"] = res.integer(0, 1);
  return {200, answer};
}

Response Api::LinkDevice(const Request& r, long long player, PgConnection& db,
                         RedisConnection& redis) {
  Refusal why;
  auto body = ParseBody(r.body, why);
  if (!body) return Error(why.status, why.code, why.message);
  auto req = ReadCode(*body, /*link=*/true, why);
  if (!req) return Error(why.status, why.code, why.message);
  const std::optional<std::string> token = TokenFromHeader(r.authorization);
  // The device this session was opened for; a session from before devices were recorded
  // stands for its account's own device.
  const PgResult device = db.Exec(
      "SELECT coalesce(s.device_hash, p.device_hash) FROM sessions s JOIN players p ON p.id = "
      "s.player_id WHERE s.token_hash = $1",
      {Bytea(Sha256(token.value_or("")))});
  if (device.rows() != 1) return Error(401, "Unauthorized", "a valid session token is needed");
  const std::string deviceHash = device.text(0, 0);  // bytea as text: "\\x" and hex
  // A repeat (its answer lost, or a kill before it came) answers as the first did, whether it
  // comes from the old session or from one of the account the device joined.
  const PgResult before = db.Exec(
      "SELECT k.player_id, p.document, p.version, extract(epoch FROM p.saved_at)::bigint FROM "
      "idempotency_keys k JOIN profiles p ON p.player_id = k.player_id WHERE k.key = $2 AND "
      "k.kind = 'link' AND (k.player_id = $1 OR k.player_id = (SELECT player_id FROM "
      "linked_devices WHERE device_hash = $3))",
      {std::to_string(player), req->idempotencyKey, deviceHash});
  if (before.rows() == 1) {
    Json answer = ProfileAnswer(before, 0, 1);
    answer["playerId"] = before.text(0, 0);
    answer["duplicate"] = true;
    return {200, answer};
  }
  if (req->code.empty()) return Error(400, "InvalidRequest", "missing \"code\"");
  if (int wait = CodeTriesLeft(r, player, redis)) {
    Response resp = Error(429, "RateLimited", "too many wrong codes; wait before the next");
    resp.retryAfter = wait;
    return resp;
  }
  // One statement: the code used, the device linked, the key kept, all or nothing.
  const PgResult res = db.Exec(
      "WITH c AS (UPDATE profile_codes SET used_at = now() WHERE code_hash = $1 AND used_at IS "
      "NULL AND expires_at > now() RETURNING player_id), "
      "d AS (INSERT INTO linked_devices (device_hash, player_id) SELECT $2, player_id FROM c "
      "ON CONFLICT (device_hash) DO UPDATE SET player_id = EXCLUDED.player_id, linked_at = now() "
      "RETURNING player_id), "
      "k AS (INSERT INTO idempotency_keys (player_id, key, kind, answer) SELECT player_id, $3, "
      "'link', player_id::text FROM d RETURNING 1) "
      "SELECT c.player_id, p.document, p.version, extract(epoch FROM p.saved_at)::bigint, "
      "(SELECT count(*) FROM k) FROM c JOIN profiles p ON p.player_id = c.player_id",
      {CodeHash(req->code), deviceHash, req->idempotencyKey}, /*retry=*/false);
  if (res.rows() != 1) {
    CountWrongCode(r, player, redis);
    return Error(404, "NotFound", "the code is wrong, used or expired");
  }
  Log("a device joined account " + res.text(0, 0) + " by a one-time code");
  Json answer = ProfileAnswer(res, 0, 1);
  answer["playerId"] = res.text(0, 0);
  answer["duplicate"] = false;
  return {200, answer};
}

}  // namespace skybird::server
