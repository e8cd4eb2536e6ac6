// The API's requests as the server reads them: routes, bodies and tokens checked against the
// API page's rules before anything touches a store. Pure functions, so they can be fuzzed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skybird::server {

/// Largest body of any call but a score submission, and of a score submission.
inline constexpr std::size_t kMaxBody = 64 * 1024;
inline constexpr std::size_t kMaxScoreBody = 4 * 1024 * 1024;
/// Deepest nesting of arrays and objects a body may have.
inline constexpr int kMaxDepth = 32;
inline constexpr std::int64_t kMaxScore = 100000;

/// The fixed sets of names.
const std::vector<std::string>& StatisticNames();
const std::vector<std::string>& LeaderboardIds();
/// In the order the achievements list answers with.
const std::vector<std::string>& AchievementIds();
bool IsStatisticName(std::string_view name);
bool IsLeaderboardId(std::string_view id);
bool IsAchievementId(std::string_view id);

/// Which call a method and path are.
enum class Route {
  Login,
  Statistics,
  SubmitScore,
  Submission,
  Top,
  Around,
  Unlock,
  Achievements,
  Health,
  Ready,
  AdminPage,   ///< the operators' page (its data comes from AdminStats)
  AdminStats,
  DeleteAccount,  ///< "delete my data"
  Profile,        ///< GET: the saved profile; PUT: save it (the method is in Target::write)
  ProfileCode,    ///< a one-time code that brings the profile to another device
  ProfilePeek,    ///< what a code's profile holds, before the player agrees to take it
  ProfileLink,    ///< the caller's device joins the code's account
  NotFound,         ///< no such path
  MethodNotAllowed  ///< the path exists, with another method
};

struct Target {
  Route route = Route::NotFound;
  std::string board;       ///< leaderboard calls
  std::string id;          ///< achievement id, submission id
  std::string query;       ///< after '?', undecoded
  bool write = false;      ///< PUT /v1/profile (GET reads it)
};

/// Splits METHOD and TARGET ("/v1/leaderboards/x/top?count=3") into a route and its parts.
/// Unknown boards and achievements still route (their check answers 400 or 404).
Target RouteOf(std::string_view method, std::string_view target);
/// Whether the route's body may be as large as a score submission's.
std::size_t BodyLimit(Route route);

/// A request the server refuses: the status and error code of the API page, and the words.
struct Refusal {
  int status = 400;
  std::string code = "InvalidRequest";
  std::string message;
};

/// A JSON object body; a refusal for anything else (not JSON, nested past kMaxDepth, not an
/// object).
std::optional<nlohmann::json> ParseBody(std::string_view body, Refusal& why);

/// "Bearer <64 lower-case hex digits>" -> the 32 bytes; nullopt for anything else.
std::optional<std::string> TokenFromHeader(std::string_view authorization);

bool ValidIdempotencyKey(std::string_view key);

struct LoginRequest {
  std::string deviceId;
  bool createAccount = false;
  std::optional<std::string> userName;
};
std::optional<LoginRequest> ReadLogin(const nlohmann::json& body, Refusal& why);

struct StatisticsRequest {
  std::vector<std::string> names;
  std::vector<std::int32_t> values;
  std::string gameVersion;
  std::string idempotencyKey;
};
std::optional<StatisticsRequest> ReadStatistics(const nlohmann::json& body, Refusal& why);

struct ScoreRequest {
  std::int64_t score = 0;
  std::string recording;  ///< the recording object, as compact JSON text
  std::string idempotencyKey;
};
/// Checks the score and the recording's outline (an object of format 1 claiming this score, of
/// this game's platforms); its replay judges the rest.
std::optional<ScoreRequest> ReadScore(const nlohmann::json& body, Refusal& why);

struct UnlockRequest {
  std::string idempotencyKey;
};
std::optional<UnlockRequest> ReadUnlock(const nlohmann::json& body, Refusal& why);

/// Largest saved profile, as compact JSON; keys and strings in it.
inline constexpr std::size_t kMaxProfile = 32 * 1024;
inline constexpr std::size_t kMaxProfileKeys = 512;
inline constexpr std::size_t kMaxProfileKey = 128;
/// Digits of a one-time code.
inline constexpr std::size_t kCodeDigits = 8;

struct ProfileSaveRequest {
  std::string document;  ///< the profile object, as compact JSON text
  std::string idempotencyKey;
};
/// A profile is an object of keys (1 to kMaxProfileKey bytes of UTF-8, no control characters) to
/// 32-bit whole numbers or UTF-8 strings, at most kMaxProfileKeys of them; past kMaxProfile as
/// compact JSON it is refused with 413.
std::optional<ProfileSaveRequest> ReadProfileSave(const nlohmann::json& body, Refusal& why);

struct CodeRequest {
  std::string code;            ///< kCodeDigits digits
  std::string idempotencyKey;  ///< a link's; empty for a peek
};
/// A peek ({"code"}) or, with LINK, a link ({"code", "idempotencyKey"}). A link repeated with
/// its key may leave the code out: the server answers the key as it did the first time.
std::optional<CodeRequest> ReadCode(const nlohmann::json& body, bool link, Refusal& why);
bool ValidCode(std::string_view code);

/// "count=N" from a query (other members are refused); DEFAULT when absent.
std::optional<int> CountParam(std::string_view query, int lo, int hi, int fallback, Refusal& why);

/// A submission id of the path: digits only, at most 18.
std::optional<std::int64_t> SubmissionId(std::string_view id);

/// Whether TEXT is valid UTF-8 (names shown to other players).
bool ValidUtf8(std::string_view text);

}  // namespace skybird::server
