// Backend client: error reports and the process's shared client.
#include "platform/backend/backend_client.h"

#include <string>

#include "platform/backend/local_backend.h"
#include "platform/common/shared_client.h"

namespace skybird::platform {

// Puts backend failures into words and gives the process one client to share. Report builds its
// line from the call, the code's name and the message, while Shared and InstallShared both go
// through the same holder, so an installed client is the one later callers get.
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
  // Reached only by a value that is none of the enumerators, such as a cast integer. With no
  // default case above, compilers can warn about an enumerator left out.
  return "Unknown";
}

std::string BackendError::Report() const {
  // An empty call and message with TitleNotSet read "backend call failed: TitleNotSet"; the second
  // colon appears only with a message.
  std::string report = (call.empty() ? std::string("backend call") : call) +
                       " failed: " + BackendErrorCodeName(code);
  if (!message.empty()) report += ": " + message;
  return report;
}

namespace {
using Holder = SharedClient<BackendClient, LocalBackend>;
}

BackendClient& BackendClient::Shared() {
  return Holder::Holder().Get([](const std::string& dir) {
    return std::make_unique<LocalBackend>(dir, LocalBackend::Options::FromEnvironment());
  });
}

void BackendClient::InstallShared(std::unique_ptr<BackendClient> client) {
  Holder::Holder().Install(std::move(client));
}

}  // namespace skybird::platform
