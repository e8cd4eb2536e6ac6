// HTTP backend: the login answered from the server, statistics through the outbox.
#include "platform/backend/http_backend.h"

#include <utility>

#include "engine/core/dispatcher.h"
#include "platform/online/online_service.h"

namespace skybird::platform {

namespace {

constexpr std::size_t kMaxStatistics = 32;

bool IsStatisticName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

void Fail(BackendClient::Failure onFailure, BackendErrorCode code, const char* call,
          std::string message) {
  eng::MainThreadDispatcher::Get().Post(
      [onFailure = std::move(onFailure), error = BackendError{code, call, std::move(message)}] {
        if (onFailure) onFailure(error);
      });
}

}  // namespace

HttpBackend::HttpBackend(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}

double HttpBackend::LoginRetryFactor() {
  return std::uniform_real_distribution<double>(0.5, 1.5)(jitter_);
}

void HttpBackend::LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                                    Failure onFailure) {
  constexpr const char* kCall = "LoginWithDeviceId";
  if (titleId_.empty()) {
    Fail(std::move(onFailure), BackendErrorCode::TitleNotSet, kCall,
         "the title identifier setting is empty");
    return;
  }
  if (request.deviceId.empty()) {
    Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall, "no device identifier");
    return;
  }
  service_->Login(request, userName_, [onSuccess = std::move(onSuccess),
                            onFailure = std::move(onFailure)](const OnlineService::LoginOutcome& out) {
    if (out.ok) {
      if (onSuccess) onSuccess(out.result);
    } else if (onFailure) {
      onFailure(out.error);
    }
  });
}

void HttpBackend::UpdatePlayerStatistics(const StatisticsRequest& request,
                                         StatisticsSuccess onSuccess, Failure onFailure) {
  constexpr const char* kCall = "UpdatePlayerStatistics";
  if (request.statistics.empty() || request.statistics.size() > kMaxStatistics) {
    Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall,
         "an update holds 1 to 32 statistics");
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const StatisticUpdate& s : request.statistics) {
    if (!IsStatisticName(s.name)) {
      Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall,
           "a statistic name must be letters, digits and _");
      return;
    }
    list.push_back({{"name", s.name}, {"value", s.value}});
  }
  nlohmann::json body = {{"statistics", std::move(list)}, {"gameVersion", service_->gameVersion()}};
  service_->Enqueue("statistics", "/v1/statistics", std::move(body),
                    [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](bool kept) {
                      if (kept) {
                        if (onSuccess) onSuccess({});
                      } else if (onFailure) {
                        onFailure({BackendErrorCode::StorageFailed, "UpdatePlayerStatistics",
                                   "the update could not be kept on the device"});
                      }
                    });
}

void HttpBackend::DeleteAccount(const AccountDeletionRequest& request, DeletionProgress onProgress,
                                Failure onFailure) {
  // The server knows the account by the session; the device id only matters to a local store.
  service_->DeleteAccount(request.followOnly, std::move(onProgress), std::move(onFailure));
}

}  // namespace skybird::platform
