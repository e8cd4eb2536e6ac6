// Backend client: error reports and the process's shared client.
#include "platform/backend/backend_client.h"

#include <string>

#include "engine/core/dispatcher.h"
#include "platform/backend/local_backend.h"
#include "platform/common/shared_client.h"

namespace skybird::platform {

// Gives backend failures their readable text, answers the profile-code calls for clients that do
// not override them, and reaches the process-wide client. Those default answers go through
// NoServer, which posts a NotAvailable failure to the main-thread dispatcher. Shared and
// InstallShared work on one holder, so an installed client is the one later callers of Shared get.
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
    case BackendErrorCode::NotAvailable:
      return "NotAvailable";
    case BackendErrorCode::CodeRefused:
      return "CodeRefused";
    case BackendErrorCode::TooManyTries:
      return "TooManyTries";
  }
  // The switch has no default, so a compiler that checks enum switches can point out a new code
  // without a name. Only a value outside the enumerators gets here.
  return "Unknown";
}

std::string BackendError::Report() const {
  // With an empty call and message, TitleNotSet reads "backend call failed: TitleNotSet"; the
  // colon after the code name appears only when there is a message.
  std::string report = (call.empty() ? std::string("backend call") : call) +
                       " failed: " + BackendErrorCodeName(code);
  if (!message.empty()) report += ": " + message;
  return report;
}

namespace {

// Posting keeps the failure from arriving inside the call itself. CALL is captured as a bare
// pointer, so it must outlive the posted work, as a string literal does.
void NoServer(BackendClient::Failure onFailure, const char* call) {
  eng::MainThreadDispatcher::Get().Post([onFailure = std::move(onFailure), call] {
    if (onFailure)
      onFailure(BackendError{BackendErrorCode::NotAvailable, call, "not available without a server"});
  });
}

}  // namespace

void BackendClient::SaveProfileWithCode(const std::string&, ProfileCodeSuccess, Failure onFailure) {
  NoServer(std::move(onFailure), "SaveProfileWithCode");
}

void BackendClient::PeekProfileCode(const std::string&, ProfileOfferSuccess, Failure onFailure) {
  NoServer(std::move(onFailure), "PeekProfileCode");
}

void BackendClient::LinkWithProfileCode(const std::string&, const std::string&, ProfileOfferSuccess,
                                        Failure onFailure) {
  NoServer(std::move(onFailure), "LinkWithProfileCode");
}

namespace {
using Holder = SharedClient<BackendClient, LocalBackend>;
}

BackendClient& BackendClient::Shared() {
  // Run by the holder when it needs a default client; the environment's options are read anew each
  // time it runs.
  return Holder::Holder().Get([](const std::string& dir) {
    return std::make_unique<LocalBackend>(dir, LocalBackend::Options::FromEnvironment());
  });
}

void BackendClient::InstallShared(std::unique_ptr<BackendClient> client) {
  Holder::Holder().Install(std::move(client));
}

}  // namespace skybird::platform
