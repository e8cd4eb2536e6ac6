// Game services client: the process's shared client.
#include "platform/gameservices/game_services_client.h"

#include "engine/core/dispatcher.h"
#include "engine/platform/data_dir.h"
#include "platform/gameservices/local_game_services.h"

namespace skybird::platform {

namespace {

struct SharedClient {
  std::unique_ptr<GameServicesClient> client;
  bool installed = false;  // set by InstallShared; the default is not replaced then
};

SharedClient& Holder() {
  // Made first so it is destroyed last: a client shut down at exit may still post log lines.
  eng::MainThreadDispatcher::Get();
  static SharedClient holder;
  return holder;
}

}  // namespace

GameServicesClient& GameServicesClient::Shared() {
  SharedClient& h = Holder();
  if (h.installed && h.client) return *h.client;
  const std::string& dir = eng::DataDir::Current();
  auto* local = dynamic_cast<LocalGameServices*>(h.client.get());
  if (!local || local->dataDir() != dir) {
    h.client.reset();  // the old worker finishes and is joined before the new one starts
    h.client = std::make_unique<LocalGameServices>(dir);
  }
  return *h.client;
}

void GameServicesClient::InstallShared(std::unique_ptr<GameServicesClient> client) {
  SharedClient& h = Holder();
  h.client.reset();
  h.installed = client != nullptr;
  h.client = std::move(client);
}

}  // namespace skybird::platform
