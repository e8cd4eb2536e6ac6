// Request checks: every member's type and range, names from the fixed sets, sizes and depth.
#include "server/request.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace skybird::server {

using Json = nlohmann::json;

// Turns the raw pieces of an HTTP request into checked values, with no state but the constant name
// lists, built on first use. RouteOf picks the call from method and path; ParseBody turns the
// body's bytes into a JSON object, and the Read functions pull typed fields out of it through the
// small helpers Unknown, Text, Whole and Key. ParseBody has to come first, because the Read
// functions count on being given an object. A failed body check gives back an empty optional and
// leaves the reason in WHY, so callers look at the optional before using either.
const std::vector<std::string>& StatisticNames() {
  static const std::vector<std::string> kNames = {"Coins",      "PlayLevel",   "AdRewarded", "AdSimple",
                                                   "LevelStart", "LevelWin",    "AttemptEnd",
                                                   "CoinsEarned", "CoinsSpent"};
  return kNames;
}
const std::vector<std::string>& LeaderboardIds() {
  static const std::vector<std::string> kIds = {"leaderboard_height_record"};
  return kIds;
}
const std::vector<std::string>& AchievementIds() {
  static const std::vector<std::string> kIds = {"achievement_sunglasses", "achievement_bubble",
                                                "achievement_cap"};
  return kIds;
}

namespace {

// Exact, case-sensitive match by a linear scan, which is enough for lists this short.
bool In(const std::vector<std::string>& set, std::string_view name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

// T appears in no argument, so callers must name it. The empty optional it returns lets a check
// refuse in one return statement. The status is 400 here; ReadProfileSave builds its 413 by hand.
template <typename T>
std::optional<T> Fail(Refusal& why, std::string message) {
  why = Refusal{400, "InvalidRequest", std::move(message)};
  return std::nullopt;
}

/// Deepest nesting of TEXT's arrays and objects, strings skipped; stops counting past LIMIT.
int Depth(std::string_view text, int limit) {
  // One pass without recursion, so hostile nesting costs no stack here. {"a":[1]} gives 2. A stray
  // closer can take the count below zero, but such text is not JSON and the parser turns it down
  // afterwards.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // One past the limit is all the caller needs to know: with a limit of 32 the scan ends at
      // the 33rd open bracket.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

/// Members of OBJ other than those in ALLOWED: the first one's name, or "".
std::string Unknown(const Json& obj, std::initializer_list<const char*> allowed) {
  // OBJ must be a JSON object, since key() throws for array elements. Members come in the sorted
  // order of the parsed object, not the sender's, so "first" means first by name.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    // Cut to 40 bytes because the name is the sender's and goes back in the refusal message.
    if (!known) return it.key().substr(0, 40);
  }
  return "";
}

/// A string member of 1 to MAX characters (code points), valid UTF-8.
std::optional<std::string> Text(const Json& obj, const char* key, std::size_t max, Refusal& why,
                                bool required = true) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) why = Refusal{400, "InvalidRequest", std::string("missing \"") + key + "\""};
    return std::nullopt;
  }
  if (!it->is_string()) return Fail<std::string>(why, std::string("\"") + key + "\" must be a string");
  const std::string& s = it->get_ref<const std::string&>();
  std::size_t points = 0;
  // Counts the bytes that are not UTF-8 continuations (10xxxxxx): "é" is C3 A9, two bytes but one
  // character. The count only means something for valid UTF-8, which the next test makes sure of.
  for (unsigned char c : s) points += (c & 0xC0) != 0x80;
  if (s.empty() || points > max || !ValidUtf8(s))
    return Fail<std::string>(why, std::string("\"") + key + "\" must be 1 to " +
                                      std::to_string(max) + " characters");
  return s;
}

// Plain ASCII ranges, so the answer does not depend on the locale. Idempotency keys use this set;
// device ids add '.' and ':' to it.
bool KeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

std::optional<std::string> Key(const Json& body, Refusal& why) {
  auto it = body.find("idempotencyKey");
  if (it == body.end()) return Fail<std::string>(why, "missing \"idempotencyKey\"");
  if (!it->is_string() || !ValidIdempotencyKey(it->get_ref<const std::string&>()))
    return Fail<std::string>(why, "\"idempotencyKey\" must be 16 to 64 of [A-Za-z0-9_-]");
  return it->get<std::string>();
}

/// A whole-number member from LO to HI (a float, a string or a number out of range is refused).
std::optional<std::int64_t> Whole(const Json& obj, const char* key, std::int64_t lo,
                                  std::int64_t hi, Refusal& why) {
  auto it = obj.find(key);
  if (it == obj.end()) return Fail<std::int64_t>(why, std::string("missing \"") + key + "\"");
  // Built before the checks because three of them answer with the same words.
  const std::string range = std::string("\"") + key + "\" must be a whole number from " +
                            std::to_string(lo) + " to " + std::to_string(hi);
  // 5.0 is stored as a float and refused even though its value is whole; so is an integer too long
  // for 64 bits, which the parser also stores as a float.
  if (!it->is_number_integer()) return Fail<std::int64_t>(why, range);
  // Must come before the signed read below: 18446744073709551615 would turn into -1 there and pass
  // any range that includes -1, such as a statistic's.
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return Fail<std::int64_t>(why, range);
  const std::int64_t v = it->get<std::int64_t>();
  if (v < lo || v > hi) return Fail<std::int64_t>(why, range);
  return v;
}

}  // namespace

bool IsStatisticName(std::string_view name) { return In(StatisticNames(), name); }
bool IsLeaderboardId(std::string_view id) { return In(LeaderboardIds(), id); }
bool IsAchievementId(std::string_view id) { return In(AchievementIds(), id); }

// The query is cut off first, then the path is matched by its number of parts, and only then is
// the method compared. GET on "/v1/leaderboards/x/top?count=3" gives Top with board "x" and query
// "count=3". A path that matches no branch keeps the default NotFound.
Target RouteOf(std::string_view method, std::string_view target) {
  Target t;
  const std::size_t q = target.find('?');
  if (q != std::string_view::npos) {
    t.query = std::string(target.substr(q + 1));
    target = target.substr(0, q);
  }
  std::vector<std::string_view> parts;
  if (target.substr(0, 4) != "/v1/") return t;
  std::string_view rest = target.substr(4);
  // Empty parts are kept, so "/v1/login/" becomes "login" and "" and is turned away by the check
  // below instead of passing for "/v1/login".
  while (true) {
    const std::size_t slash = rest.find('/');
    parts.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  for (std::string_view p : parts)
    if (p.empty() || p.size() > 64) return t;
  // Called once the path is known to exist, so a wrong method gives MethodNotAllowed, not
  // NotFound: POST on "/v1/health", for example.
  auto is = [&](std::string_view m, Route r) {
    t.route = method == m ? r : Route::MethodNotAllowed;
  };
  const std::size_t n = parts.size();
  if (n == 1 && parts[0] == "login") is("POST", Route::Login);
  else if (n == 1 && parts[0] == "statistics") is("POST", Route::Statistics);
  else if (n == 1 && parts[0] == "achievements") is("GET", Route::Achievements);
  else if (n == 1 && parts[0] == "health") is("GET", Route::Health);
  else if (n == 1 && parts[0] == "ready") is("GET", Route::Ready);
  else if (n == 1 && parts[0] == "admin") is("GET", Route::AdminPage);
  else if (n == 1 && parts[0] == "account") is("DELETE", Route::DeleteAccount);
  else if (n == 2 && parts[0] == "admin" && parts[1] == "stats") is("GET", Route::AdminStats);
  else if (n == 1 && parts[0] == "profile") {
    // This path takes two methods, which the helper above cannot express; the write flag tells the
    // two apart for the caller.
    t.route = method == "GET" || method == "PUT" ? Route::Profile : Route::MethodNotAllowed;
    t.write = method == "PUT";
  } else if (n == 2 && parts[0] == "profile" && parts[1] == "code") is("POST", Route::ProfileCode);
  else if (n == 2 && parts[0] == "profile" && parts[1] == "peek") is("POST", Route::ProfilePeek);
  else if (n == 2 && parts[0] == "profile" && parts[1] == "link") is("POST", Route::ProfileLink);
  else if (n == 2 && parts[0] == "submissions") {
    is("GET", Route::Submission);
    // Raw path text, set even when the method was wrong; SubmissionId does the digit check and
    // conversion.
    t.id = std::string(parts[1]);
  } else if (n == 3 && parts[0] == "achievements" && parts[2] == "unlock") {
    is("POST", Route::Unlock);
    t.id = std::string(parts[1]);
  } else if (n == 3 && parts[0] == "leaderboards") {
    // Filled in before the last part is looked at, so a board name may come with a NotFound route.
    // It is not compared with LeaderboardIds here.
    t.board = std::string(parts[1]);
    if (parts[2] == "scores") is("POST", Route::SubmitScore);
    else if (parts[2] == "top") is("GET", Route::Top);
    else if (parts[2] == "around") is("GET", Route::Around);
  }
  return t;
}

std::size_t BodyLimit(Route route) {
  // A profile save falls under the smaller limit: 65536 bytes of body for a document that may be
  // 32768 once compacted, which leaves room for whitespace and the key.
  return route == Route::SubmitScore ? kMaxScoreBody : kMaxBody;
}

std::optional<Json> ParseBody(std::string_view body, Refusal& why) {
  // Checked on the raw text, before a tree is built. 32 levels pass and 33 are refused, which also
  // bounds the recursion of dump() in ReadScore.
  if (Depth(body, kMaxDepth) > kMaxDepth)
    return Fail<Json>(why, "the body is nested more than " + std::to_string(kMaxDepth) + " deep");
  // With exceptions off, a syntax error comes back as a discarded value. When a member is repeated
  // the last one wins, so later checks see a single value for a name.
  Json doc = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Fail<Json>(why, "the body is not JSON");
  if (!doc.is_object()) return Fail<Json>(why, "the body must be a JSON object");
  return doc;
}

std::optional<std::string> TokenFromHeader(std::string_view h) {
  constexpr std::string_view kBearer = "Bearer ";
  // The length must be exactly 7 + 64 = 71, so trailing spaces are refused and the indexing below
  // stays in bounds. The scheme's case matters too.
  if (h.size() != kBearer.size() + 64 || h.substr(0, kBearer.size()) != kBearer) return std::nullopt;
  std::string bytes(32, '\0');
  for (std::size_t i = 0; i < 32; ++i) {
    int v = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char c = h[kBearer.size() + 2 * i + k];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return std::nullopt;
      // Two digits make a byte, high one first: "af" is 10 * 16 + 15 = 175. Upper-case digits are
      // refused, so a token has a single spelling.
      v = v * 16 + d;
    }
    // The result is binary and may hold zero bytes, so its length must be taken from the string,
    // never from a terminator.
    bytes[i] = static_cast<char>(v);
  }
  return bytes;
}

bool ValidIdempotencyKey(std::string_view key) {
  return key.size() >= 16 && key.size() <= 64 && std::all_of(key.begin(), key.end(), KeyChar);
}

std::optional<LoginRequest> ReadLogin(const Json& body, Refusal& why) {
  // Run first so that a misspelt optional member is refused by name instead of being silently
  // ignored.
  if (std::string u = Unknown(body, {"deviceId", "createAccount", "userName"}); !u.empty())
    return Fail<LoginRequest>(why, "unknown member \"" + u + "\"");
  LoginRequest r;
  auto it = body.find("deviceId");
  if (it == body.end() || !it->is_string())
    return Fail<LoginRequest>(why, "\"deviceId\" must be a string");
  const std::string& id = it->get_ref<const std::string&>();
  const bool charsOk = std::all_of(id.begin(), id.end(), [](char c) {
    return KeyChar(c) || c == '.' || c == ':';
  });
  if (id.size() < 8 || id.size() > 128 || !charsOk)
    return Fail<LoginRequest>(why, "\"deviceId\" must be 8 to 128 of [A-Za-z0-9._:-]");
  r.deviceId = id;
  it = body.find("createAccount");
  if (it == body.end() || !it->is_boolean())
    return Fail<LoginRequest>(why, "\"createAccount\" must be true or false");
  r.createAccount = it->get<bool>();
  // Optional, but once present it must be good: null or an overlong name refuses the whole login
  // instead of counting as absent.
  if (body.contains("userName")) {
    r.userName = Text(body, "userName", 32, why);
    if (!r.userName) return std::nullopt;
    // A scan by bytes is enough, as the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above.
    for (unsigned char c : *r.userName)
      if (c < 0x20 || c == 0x7f) return Fail<LoginRequest>(why, "\"userName\" has control characters");
  }
  return r;
}

std::optional<StatisticsRequest> ReadStatistics(const Json& body, Refusal& why) {
  if (std::string u = Unknown(body, {"statistics", "gameVersion", "idempotencyKey"}); !u.empty())
    return Fail<StatisticsRequest>(why, "unknown member \"" + u + "\"");
  StatisticsRequest r;
  auto it = body.find("statistics");
  if (it == body.end() || !it->is_array() || it->empty() || it->size() > 32)
    return Fail<StatisticsRequest>(why, "\"statistics\" must be a list of 1 to 32 updates");
  // One bad entry refuses the whole list. Names and values are pushed together, so the same index
  // in both vectors is one update; a name sent twice stays as two updates in the order sent.
  for (const Json& s : *it) {
    if (!s.is_object()) return Fail<StatisticsRequest>(why, "each statistic must be an object");
    if (std::string u = Unknown(s, {"name", "value"}); !u.empty())
      return Fail<StatisticsRequest>(why, "unknown member \"" + u + "\" in a statistic");
    auto name = s.find("name");
    if (name == s.end() || !name->is_string() || !IsStatisticName(name->get_ref<const std::string&>()))
      return Fail<StatisticsRequest>(why, "unknown statistic name");
    const auto value = Whole(s, "value", std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), why);
    if (!value) return std::nullopt;
    r.names.push_back(name->get<std::string>());
    // The cast loses nothing, because Whole was given the 32-bit limits.
    r.values.push_back(static_cast<std::int32_t>(*value));
  }
  auto version = Text(body, "gameVersion", 32, why);
  if (!version) return std::nullopt;
  r.gameVersion = *version;
  auto key = Key(body, why);
  if (!key) return std::nullopt;
  r.idempotencyKey = *key;
  return r;
}

std::optional<ScoreRequest> ReadScore(const Json& body, Refusal& why) {
  if (std::string u = Unknown(body, {"score", "recording", "idempotencyKey"}); !u.empty())
    return Fail<ScoreRequest>(why, "unknown member \"" + u + "\"");
  ScoreRequest r;
  const auto score = Whole(body, "score", 0, kMaxScore, why);
  if (!score) return std::nullopt;
  r.score = *score;
  auto it = body.find("recording");
  if (it == body.end() || !it->is_object())
    return Fail<ScoreRequest>(why, "\"recording\" must be an attempt recording object");
  // Unlike the outer body, the recording may hold members not named here; they pass through
  // unchecked into the text kept below.
  const Json& rec = *it;
  auto format = rec.find("format");
  if (format == rec.end() || !format->is_number_integer() || format->get<std::int64_t>() != 1)
    return Fail<ScoreRequest>(why, "the recording's \"format\" must be 1");
  auto claim = rec.find("claimedHeightKm");
  // Ties the recording to the submitted score: a score of 120 with a claim of 121 is refused
  // before any replay.
  if (claim == rec.end() || !claim->is_number_integer() || claim->get<std::int64_t>() != r.score)
    return Fail<ScoreRequest>(why, "the recording's \"claimedHeightKm\" must be the score");
  auto platform = rec.find("platform");
  // A recording without a platform is accepted; one that names a platform must name one of these
  // two.
  if (platform != rec.end() &&
      !(platform->is_string() && (*platform == "desktop" || *platform == "web")))
    return Fail<ScoreRequest>(why, "the recording's \"platform\" must be \"desktop\" or \"web\"");
  auto steps = rec.find("steps");
  // Only the list's presence is checked; its contents, even an empty list, are not looked at here.
  if (steps == rec.end() || !steps->is_array())
    return Fail<ScoreRequest>(why, "the recording has no \"steps\" list");
  // Written from the parsed value, not the sender's bytes, so the kept text holds just what was
  // checked. Without indentation it is a single line, the form ReplayWorker::Ask takes.
  r.recording = rec.dump();
  auto key = Key(body, why);
  if (!key) return std::nullopt;
  r.idempotencyKey = *key;
  return r;
}

std::optional<UnlockRequest> ReadUnlock(const Json& body, Refusal& why) {
  if (std::string u = Unknown(body, {"idempotencyKey"}); !u.empty())
    return Fail<UnlockRequest>(why, "unknown member \"" + u + "\"");
  // The achievement is named by the path (Target::id), so the body carries only the key.
  auto key = Key(body, why);
  if (!key) return std::nullopt;
  return UnlockRequest{*key};
}

std::optional<ProfileSaveRequest> ReadProfileSave(const Json& body, Refusal& why) {
  if (std::string u = Unknown(body, {"profile", "idempotencyKey"}); !u.empty())
    return Fail<ProfileSaveRequest>(why, "unknown member \"" + u + "\"");
  auto it = body.find("profile");
  if (it == body.end() || !it->is_object())
    return Fail<ProfileSaveRequest>(why, "\"profile\" must be an object");
  if (it->size() > kMaxProfileKeys)
    return Fail<ProfileSaveRequest>(why, "a profile holds at most " +
                                             std::to_string(kMaxProfileKeys) + " keys");
  for (auto v = it->begin(); v != it->end(); ++v) {
    const std::string& k = v.key();
    // The bytes are taken as unsigned; as signed chars, those of non-ASCII letters would be
    // negative and look like control characters.
    const bool plain = std::none_of(k.begin(), k.end(), [](unsigned char c) {
      return c < 0x20 || c == 0x7f;
    });
    // The length is in bytes here, not in characters as in Text.
    if (k.empty() || k.size() > kMaxProfileKey || !plain || !ValidUtf8(k))
      return Fail<ProfileSaveRequest>(why, "a profile key must be 1 to " +
                                               std::to_string(kMaxProfileKey) +
                                               " bytes of text");
    // The unsigned test has to precede the signed reads, or a huge number would wrap negative and
    // could land in range. 2147483647 passes and 2147483648 does not.
    const bool whole =
        v->is_number_integer() &&
        !(v->is_number_unsigned() &&
          v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) &&
        v->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
        v->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    const bool text = v->is_string() && ValidUtf8(v->get_ref<const std::string&>());
    if (!whole && !text)
      return Fail<ProfileSaveRequest>(why, "profile values are 32-bit whole numbers or text (\"" +
                                               k.substr(0, 40) + "\")");
  }
  ProfileSaveRequest r;
  r.document = it->dump();
  // Measured on the compact form, so the sender's whitespace does not count; exactly 32768 bytes
  // still pass. Text values have no limit of their own but this one.
  if (r.document.size() > kMaxProfile) {
    why = Refusal{413, "TooLarge", "the profile is larger than " +
                                       std::to_string(kMaxProfile / 1024) + " KiB"};
    return std::nullopt;
  }
  auto key = Key(body, why);
  if (!key) return std::nullopt;
  r.idempotencyKey = *key;
  return r;
}

bool ValidCode(std::string_view code) {
  // Leading zeros count, as in "00123456", which is why a code stays a string and is not turned
  // into a number.
  return code.size() == kCodeDigits &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<CodeRequest> ReadCode(const Json& body, bool link, Refusal& why) {
  // A peek must not carry an idempotency key: it is refused there as an unknown member.
  const std::string u = link ? Unknown(body, {"code", "idempotencyKey"}) : Unknown(body, {"code"});
  if (!u.empty())
    return Fail<CodeRequest>(why, "unknown member \"" + u + "\"");
  CodeRequest r;
  if (link) {
    auto key = Key(body, why);
    if (!key) return std::nullopt;
    r.idempotencyKey = *key;
  }
  auto it = body.find("code");
  // The caller must expect an empty code from a link and look the key up instead. A code that is
  // present but malformed is still refused below.
  if (it == body.end() && link) return r;
  if (it == body.end() || !it->is_string() || !ValidCode(it->get_ref<const std::string&>()))
    return Fail<CodeRequest>(why, "\"code\" must be " + std::to_string(kCodeDigits) + " digits");
  r.code = it->get<std::string>();
  return r;
}

std::optional<int> CountParam(std::string_view query, int lo, int hi, int fallback, Refusal& why) {
  // Also the case for a bare "?" with nothing after it. The fallback is returned as given, without
  // a check against LO and HI.
  if (query.empty()) return fallback;
  const std::string range = "count must be a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi);
  if (query.substr(0, 6) != "count=") return Fail<int>(why, "the only query member is count");
  const std::string_view digits = query.substr(6);
  int v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // The parse must use up the text: "count=3&x=1" stops at '&' and is refused. No digits and a
  // number too big for an int come back as error codes.
  if (ec != std::errc() || end != digits.data() + digits.size() || v < lo || v > hi)
    return Fail<int>(why, range);
  return v;
}

std::optional<std::int64_t> SubmissionId(std::string_view id) {
  // 18 digits reach at most 999999999999999999, well inside 64 bits, so the parse cannot overflow.
  if (id.empty() || id.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
  // The parser accepts a minus sign, so the sign test is what refuses "-5"; it refuses "0" as
  // well. Leading zeros pass: "007" is 7.
  if (ec != std::errc() || end != id.data() + id.size() || v <= 0) return std::nullopt;
  return v;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    // The lead byte gives the number of continuation bytes and the top bits of the code point. For
    // E2 82 AC, n is 2 and cp starts at 2, then becomes 0x82 and 0x20AC as six bits are added per
    // byte.
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    for (std::size_t k = 1; k <= n; ++k) {
      // A character cut off by the end of the text is invalid; this also keeps the read below in
      // bounds.
      if (i + k >= s.size()) return false;
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and points past Unicode's end.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace skybird::server
