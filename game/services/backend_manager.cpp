// Backend manager: the start-up login with its retries, the profile start, statistics.
#include "game/services/backend_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device_id.h"
#include "game/profile/data.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

const eng::TypeRegistration<BackendManager> kReg("BackendManager",
                                                 [](auto& t) { BackendManager::Describe(t); });

}  // namespace

void BackendManager::Describe(eng::TypeBuilder<BackendManager>& t) {
  t.field("isLoggedIn", &BackendManager::isLoggedIn_)
      .field("isProfileStarted", &BackendManager::isProfileStarted_)
      .field("isLoginPending", &BackendManager::isLoginPending_)
      .field("loginFailures", &BackendManager::loginFailures_)
      .field("retryDelay", &BackendManager::retryDelay_)
      .op("SetStat", &BackendManager::SetStat);
}

void BackendManager::Awake() {
  world().DontDestroyOnLoad(&object());
  Login();
}

void BackendManager::Login() {
  platform::BackendClient& client = platform::BackendClient::Shared();
  if (client.titleId().empty()) client.SetTitleId(BuildSettings::Current().backendTitleId);
  platform::DeviceLoginRequest request;
  request.deviceId = eng::DeviceId::Current();
  request.createAccount = true;
  // A server's board shows the player under the profile's generated name.
  if (client.WantsUserName())
    if (Data* data = Data::Instance()) client.SetUserName(data->BoardName());
  // The answer may come after this manager is gone (end of a run, a test's world); then it is
  // dropped.
  const eng::Handle<BackendManager> self(this);
  isLoginPending_ = true;
  client.LoginWithDeviceId(
      request,
      [self](const platform::LoginResult& result) {
        if (BackendManager* m = self.get()) m->OnLoginSuccess(result);
      },
      [self](const platform::BackendError& error) {
        if (BackendManager* m = self.get()) m->OnLoginFailure(error);
      });
}

void BackendManager::OnLoginSuccess(const platform::LoginResult& result) {
  isLoginPending_ = false;
  if (isLoggedIn_) return;
  isLoggedIn_ = true;
  eng::Log::Info(std::string("backend: logged in") +
                 (result.newlyCreated ? " with a new account" : ""));
  StartProfile();
}

void BackendManager::OnLoginFailure(const platform::BackendError& error) {
  isLoginPending_ = false;
  ++loginFailures_;
  eng::Log::Warning("Something went wrong with your first API call.  :(");
  eng::Log::Error("Here's some debug information:");
  eng::Log::Error(platform::BackendClient::Shared().ErrorReport(error));
  // The game does not wait for the service: the profile lives on the device, so the player
  // plays offline while the login keeps being tried.
  StartProfile();
  // A shared server gets its retries spread out, so devices cut off together do not all
  // come back in the same second.
  const double delay = retryDelay_ * platform::BackendClient::Shared().LoginRetryFactor();
  retryDelay_ = std::min(retryDelay_ * 2, kMaxRetryDelay);
  StartRoutine(RetryAfter(delay));
}

eng::Routine BackendManager::RetryAfter(double seconds) {
  // Real time: a paused game (time scale 0) must not stop the retries.
  co_await eng::WaitRealSeconds(seconds);
  Login();
}

void BackendManager::StartProfile() {
  if (isProfileStarted_) return;
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Error("backend: there is no Data in the loaded scenes; the profile cannot start");
    return;
  }
  isProfileStarted_ = true;
  data->StartGame();
}

void BackendManager::DeleteAccount(bool followOnly,
                                   platform::BackendClient::DeletionProgress onProgress,
                                   platform::BackendClient::Failure onFailure) {
  platform::BackendClient& client = platform::BackendClient::Shared();
  if (client.titleId().empty()) client.SetTitleId(BuildSettings::Current().backendTitleId);
  platform::AccountDeletionRequest request;
  request.deviceId = eng::DeviceId::Current();
  request.followOnly = followOnly;
  const eng::Handle<BackendManager> self(this);
  client.DeleteAccount(
      request,
      [self, onProgress = std::move(onProgress)](platform::AccountDeletion state) {
        if (state == platform::AccountDeletion::Done) {
          eng::Log::Info("backend: the player's account is deleted");
          if (BackendManager* m = self.get()) m->LoginAfresh();
        }
        if (onProgress) onProgress(state);
      },
      [onFailure = std::move(onFailure)](const platform::BackendError& error) {
        eng::Log::Error(platform::BackendClient::Shared().ErrorReport(error));
        if (onFailure) onFailure(error);
      });
}

void BackendManager::LoginAfresh() {
  isLoggedIn_ = false;
  if (!isLoginPending_) Login();
}

void BackendManager::SetStat(std::string name, int value) {
  // The player's switch: off, no statistic is sent or queued.
  if (const Data* data = Data::Instance(); data && !data->SendsStatistics()) return;
  platform::BackendClient& client = platform::BackendClient::Shared();
  if (!isLoggedIn_ && !client.KeepsStatisticsUntilSent()) {
    // Nothing is queued for later: a statistic belongs to the moment it was sent.
    eng::Log::Info("backend: statistic \"" + name + "\" not sent (not logged in)");
    return;
  }
  platform::StatisticsRequest request;
  request.statistics.push_back({std::move(name), value});
  // Fire and forget: neither answer is looked at.
  client.UpdatePlayerStatistics(request, nullptr, nullptr);
}

}  // namespace skybird
