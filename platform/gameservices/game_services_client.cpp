// Game services client: the process's shared client.
#include "platform/gameservices/game_services_client.h"

#include "platform/common/shared_client.h"
#include "platform/gameservices/local_game_services.h"

namespace skybird::platform {

namespace {
using Holder = SharedClient<GameServicesClient, LocalGameServices>;
}

// The lambda runs only when no client is installed and the local one is absent or serves another
// folder, so a returned reference may dangle after a folder change or an install.
GameServicesClient& GameServicesClient::Shared() {
  return Holder::Holder().Get(
      [](const std::string& dir) { return std::make_unique<LocalGameServices>(dir); });
}

void GameServicesClient::InstallShared(std::unique_ptr<GameServicesClient> client) {
  Holder::Holder().Install(std::move(client));
}

}  // namespace skybird::platform
