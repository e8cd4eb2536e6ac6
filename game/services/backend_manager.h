// Logs the device in to the cloud backend at start-up, starts the profile, sends statistics.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/type_registry.h"
#include "platform/backend/backend_client.h"

namespace skybird {

/// Process-wide: lives in the start-up scene and survives every scene load. At creation it logs
/// in with the device identifier; the first successful login starts the player profile
/// (Data::StartGame). A failed login is logged and sent again after a growing pause (1 s,
/// doubling, at most 60 s of real time); the first failure also starts the profile, so the game
/// plays offline, and a later success does not start it again. Statistics are sent only while
/// logged in, and dropped before that, unless the client keeps them until it can send them (a
/// server's client, which also gets the profile's board name with the login and spreads the
/// retry pauses by its own random factor).
class BackendManager : public eng::Component, public eng::Singleton<BackendManager> {
 public:
  /// Pause before the first retry, and the longest pause, in seconds of real time.
  static constexpr double kFirstRetryDelay = 1;
  static constexpr double kMaxRetryDelay = 60;

  /// Creation: survive scene loads, then log in.
  void Awake() override;

  /// Sends one statistic update; fire and forget. Dropped while not logged in, and while the
  /// profile's statistics switch is off.
  void SetStat(std::string name, int value);

  /// Deletes the player's account and everything the backend keeps of it (see
  /// BackendClient::DeleteAccount; FOLLOW_ONLY follows one asked for earlier). Once it is done
  /// the manager logs in again, which makes a fresh account for what the player does next.
  void DeleteAccount(bool followOnly, platform::BackendClient::DeletionProgress onProgress,
                     platform::BackendClient::Failure onFailure);

  /// The backend's answers to the login.
  void OnLoginSuccess(const platform::LoginResult& result);
  void OnLoginFailure(const platform::BackendError& error);

  bool isLoggedIn() const { return isLoggedIn_; }
  /// True once Data::StartGame has been called by this manager.
  bool isProfileStarted() const { return isProfileStarted_; }
  /// Failed logins so far.
  int loginFailures() const { return loginFailures_; }
  /// The pause before the next retry, seconds of real time.
  double retryDelay() const { return retryDelay_; }

  /// Describes the type to the registry (its state, private members included, and operations).
  static void Describe(eng::TypeBuilder<BackendManager>& t);

 private:
  /// Steps of the login: the title identifier check, the request, the send.
  void Login();
  /// The account is gone: the next login makes a fresh one.
  void LoginAfresh();
  /// Starts the profile unless it has been started already.
  void StartProfile();
  eng::Routine RetryAfter(double seconds);

  bool isLoggedIn_ = false;
  bool isProfileStarted_ = false;
  bool isLoginPending_ = false;
  int loginFailures_ = 0;
  double retryDelay_ = kFirstRetryDelay;
};

}  // namespace skybird
