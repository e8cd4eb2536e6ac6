// The cloud game backend as the game sees it: a title setting, device login, player statistics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skybird::platform {

/// Why a backend call failed.
enum class BackendErrorCode {
  None,
  /// The title identifier setting is empty.
  TitleNotSet,
  /// A member of the request is missing or malformed.
  InvalidRequest,
  /// No account for this device and the request did not ask to create one.
  AccountNotFound,
  /// A statistics update came before any successful login.
  NotLoggedIn,
  /// The service could not be reached (the local backend can be told to answer so).
  ServiceUnavailable,
  /// The service's own storage failed.
  StorageFailed,
  /// The call needs a server, and the game plays without one.
  NotAvailable,
  /// A one-time code that is wrong, used or expired.
  CodeRefused,
  /// Too many wrong codes: the caller waits (BackendError::retryAfterSeconds) before the next.
  TooManyTries,
};

/// A failed call: what failed and why, readable as one report.
struct BackendError {
  BackendErrorCode code = BackendErrorCode::None;
  /// The call that failed, e.g. "LoginWithDeviceId".
  std::string call;
  /// What went wrong, in words.
  std::string message;
  /// The seconds to wait before trying again, when the service said; negative otherwise.
  double retryAfterSeconds = -1;

  /// The readable error report: "<call> failed: <CodeName>: <message>".
  std::string Report() const;
};

/// The name of a code as it appears in reports ("ServiceUnavailable").
const char* BackendErrorCodeName(BackendErrorCode code);

/// A login with the device's unique identifier.
struct DeviceLoginRequest {
  std::string deviceId;
  /// Creates the account when this device has none yet.
  bool createAccount = false;
};

struct LoginResult {
  /// The backend's identifier of the player's account.
  std::string playerId;
  /// True when this login made the account.
  bool newlyCreated = false;
};

/// One statistic set to a value; the backend keeps the latest value.
struct StatisticUpdate {
  std::string name;
  std::int32_t value = 0;
};

struct StatisticsRequest {
  std::vector<StatisticUpdate> statistics;
};

struct StatisticsResult {};

/// A one-time code for the profile saved on the account, to type on another device.
struct ProfileCode {
  std::string code;
  /// When it stops working (unix seconds), and the seconds it was given for.
  std::int64_t expiresAt = 0;
  int expiresIn = 0;
  /// The saved profile's version.
  std::int64_t version = 0;
};

/// A profile a code brings: the account it belongs to and the document (a JSON object of the
/// stored keys, as text).
struct ProfileOffer {
  std::string playerId;
  std::string document;
  std::int64_t version = 0;
  std::int64_t savedAt = 0;
};

/// A request to remove the player's account and everything the backend keeps of it.
struct AccountDeletionRequest {
  /// The device whose account goes (the login's identifier).
  std::string deviceId;
  /// Starts nothing: only follows a deletion asked for before (one kept across a restart),
  /// answering None when there is none.
  bool followOnly = false;
};

/// Where a deletion of the player's account stands.
enum class AccountDeletion {
  /// None is asked for (an answer to followOnly only).
  None,
  /// Kept on the device; it finishes when the service can be reached.
  Waiting,
  /// The account and everything kept of it are gone; the next login makes a fresh account.
  Done,
};

/// A cloud backend client. Every call answers exactly once, with its success or its failure
/// handler, always on the frame-loop thread and never from inside the call itself (at the
/// earliest in the next frame). Either handler may be empty. Main thread only.
class BackendClient {
 public:
  using LoginSuccess = std::function<void(const LoginResult&)>;
  using StatisticsSuccess = std::function<void(const StatisticsResult&)>;
  using Failure = std::function<void(const BackendError&)>;
  using DeletionProgress = std::function<void(AccountDeletion)>;

  virtual ~BackendClient() = default;

  /// The game's identifier on the backend; calls fail with TitleNotSet while it is empty.
  virtual const std::string& titleId() const = 0;
  virtual void SetTitleId(const std::string& titleId) = 0;

  /// Logs the device in; on success later statistics updates go to its account.
  virtual void LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                                 Failure onFailure) = 0;
  /// Sets statistics of the logged-in player; fails with NotLoggedIn before a login.
  virtual void UpdatePlayerStatistics(const StatisticsRequest& request, StatisticsSuccess onSuccess,
                                      Failure onFailure) = 0;
  /// Removes the player's account and everything the backend keeps of it, and whatever this
  /// client still holds for it (statistics, scores and unlocks not yet sent are never sent).
  /// ON_PROGRESS hears Waiting (any number of times) while the deletion cannot finish yet, then
  /// Done once; or None for a followOnly request with nothing to follow. ON_FAILURE hears a
  /// deletion the backend refused or the device could not keep. A second request while one
  /// waits joins it. After Done, the session is over: log in again for a fresh account.
  virtual void DeleteAccount(const AccountDeletionRequest& request, DeletionProgress onProgress,
                             Failure onFailure) = 0;
  /// True when the client keeps statistics made before a login (or while the service cannot
  /// be reached) and sends them later; then the game hands them over at any time.
  virtual bool KeepsStatisticsUntilSent() const { return false; }
  /// True when the login sends the player's board name, so the game should supply one.
  virtual bool WantsUserName() const { return false; }
  /// The name the player is shown under on leaderboards, sent with the next logins.
  virtual void SetUserName(const std::string& name) { (void)name; }
  /// The factor by which the game stretches its next pause before a login retry: 1 for a
  /// local store, a random spread for a shared server, so many devices do not retry at once.
  virtual double LoginRetryFactor() { return 1.0; }
  /// The readable report of a failure this client answered with.
  virtual std::string ErrorReport(const BackendError& error) const { return error.Report(); }

  // --- A profile that moves between devices ------------------------------------------------
  // Only a server's client moves profiles; any other (the local stand-in) answers each of these
  // with NotAvailable, "not available without a server".
  using ProfileCodeSuccess = std::function<void(const ProfileCode&)>;
  using ProfileOfferSuccess = std::function<void(const ProfileOffer&)>;
  /// Saves DOCUMENT (a JSON object text) as the logged-in account's profile, then asks for a
  /// one-time code that brings it to another device.
  virtual void SaveProfileWithCode(const std::string& document, ProfileCodeSuccess onSuccess,
                                   Failure onFailure);
  /// What CODE would bring; nothing changes anywhere.
  virtual void PeekProfileCode(const std::string& code, ProfileOfferSuccess onSuccess,
                               Failure onFailure);
  /// Uses CODE up: from its next login on, this device logs in as the code's account. KEY (an
  /// idempotency key the caller keeps) makes a repeat answer as the first did; a repeat may
  /// leave CODE empty.
  virtual void LinkWithProfileCode(const std::string& code, const std::string& key,
                                   ProfileOfferSuccess onSuccess, Failure onFailure);

  /// The process's client. Unless one was installed, it is the local backend of
  /// eng::DataDir::Current() (made again when the data directory changes), with the options
  /// of the environment (see LocalBackend::Options::FromEnvironment).
  static BackendClient& Shared();
  /// Makes CLIENT the process's client (tests, other backends); nullptr goes back to the
  /// default. The previous client is shut down (its worker joined) here.
  static void InstallShared(std::unique_ptr<BackendClient> client);
};

}  // namespace skybird::platform
