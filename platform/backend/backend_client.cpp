// Backend client: error reports and the process's shared client.
#include "platform/backend/backend_client.h"

#include <string>

#include "engine/core/dispatcher.h"
#include "engine/platform/data_dir.h"
#include "platform/backend/local_backend.h"

namespace skybird::platform {

const char* BackendErrorCodeName(BackendErrorCode code) {
  switch (code) {
    case BackendErrorCode::None:
      return "None";
    case BackendErrorCode::TitleNotSet:
      return "TitleNotSet";
    case BackendErrorCode::InvalidRequest:
      return "InvalidRequest";
    case BackendErrorCode::AccountNotFound:
      return "AccountNotFound";
    case BackendErrorCode::NotLoggedIn:
      return "NotLoggedIn";
    case BackendErrorCode::ServiceUnavailable:
      return "ServiceUnavailable";
    case BackendErrorCode::StorageFailed:
      return "StorageFailed";
  }
  return "Unknown";
}

std::string BackendError::Report() const {
  std::string report = (call.empty() ? std::string("backend call") : call) +
                       " failed: " + BackendErrorCodeName(code);
  if (!message.empty()) report += ": " + message;
  return report;
}

namespace {

struct SharedClient {
  std::unique_ptr<BackendClient> client;
  bool installed = false;  // set by InstallShared; the default is not replaced then
};

SharedClient& Holder() {
  // Made first so it is destroyed last: a client shut down at exit still posts its answers.
  eng::MainThreadDispatcher::Get();
  static SharedClient holder;
  return holder;
}

}  // namespace

BackendClient& BackendClient::Shared() {
  SharedClient& h = Holder();
  if (h.installed && h.client) return *h.client;
  const std::string& dir = eng::DataDir::Current();
  auto* local = dynamic_cast<LocalBackend*>(h.client.get());
  if (!local || local->dataDir() != dir) {
    h.client.reset();  // the old worker is joined before the new one starts
    h.client = std::make_unique<LocalBackend>(dir, LocalBackend::Options::FromEnvironment());
  }
  return *h.client;
}

void BackendClient::InstallShared(std::unique_ptr<BackendClient> client) {
  SharedClient& h = Holder();
  h.client.reset();
  h.installed = client != nullptr;
  h.client = std::move(client);
}

}  // namespace skybird::platform
