// The cloud backend client of skybird-server: device login and statistics over HTTP.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "platform/backend/backend_client.h"

namespace skybird::platform {

class OnlineService;

/// Logs in with the device id (and the player's board name) and keeps every statistics update
/// in the shared service's outbox until the server has it: updates made before the login or
/// while the server cannot be reached are sent later, each applied once. An update is answered
/// with success once it is kept on the device. Main thread only.
class HttpBackend : public BackendClient {
 public:
  explicit HttpBackend(std::shared_ptr<OnlineService> service);

  const std::string& titleId() const override { return titleId_; }
  void SetTitleId(const std::string& titleId) override { titleId_ = titleId; }
  void LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                         Failure onFailure) override;
  void UpdatePlayerStatistics(const StatisticsRequest& request, StatisticsSuccess onSuccess,
                              Failure onFailure) override;
  /// DELETE /v1/account through the outbox (see OnlineService::DeleteAccount): kept across a
  /// kill or an offline moment, sent before anything else, and what was queued before it is
  /// never sent.
  void DeleteAccount(const AccountDeletionRequest& request, DeletionProgress onProgress,
                     Failure onFailure) override;
  bool KeepsStatisticsUntilSent() const override { return true; }
  bool WantsUserName() const override { return true; }
  void SetUserName(const std::string& name) override { userName_ = name; }
  double LoginRetryFactor() override;
  void SaveProfileWithCode(const std::string& document, ProfileCodeSuccess onSuccess,
                           Failure onFailure) override;
  void PeekProfileCode(const std::string& code, ProfileOfferSuccess onSuccess,
                       Failure onFailure) override;
  void LinkWithProfileCode(const std::string& code, const std::string& key,
                           ProfileOfferSuccess onSuccess, Failure onFailure) override;

  OnlineService& service() { return *service_; }

 private:
  std::shared_ptr<OnlineService> service_;
  std::string titleId_;
  std::string userName_;
  std::mt19937 jitter_{std::random_device{}()};
};

}  // namespace skybird::platform
