// Online services of a run: the server's HTTP clients, sharing one session and outbox.
#include "app/online_setup.h"

#include "engine/core/log.h"
#include "engine/device/data_dir.h"
#include "platform/backend/http_backend.h"
#include "platform/gameservices/http_game_services.h"
#include "platform/online/online_service.h"

namespace skybird {

std::string InstallOnlineServices(const std::string& flagUrl, const std::string& settingUrl) {
  const std::string& text = flagUrl.empty() ? settingUrl : flagUrl;
  if (text.empty()) return "";
  std::string why;
  std::optional<platform::ServiceUrl> url = platform::ServiceUrl::Parse(text, why);
  if (!url) {
    eng::Log::Error("build settings: backend.url is no http:// or https:// address (" + why +
                    "); the game plays with the services kept on the device");
    return "";
  }
  platform::OnlineService::Config config;
  config.url = *url;
  config.dataDir = eng::DataDir::Current();
  auto service = platform::OnlineService::Create(config, nullptr);
  platform::BackendClient::InstallShared(std::make_unique<platform::HttpBackend>(service));
  platform::GameServicesClient::InstallShared(
      std::make_unique<platform::HttpGameServices>(service));
  eng::Log::Info("online: the game backend is " + url->base);
  return url->base;
}

}  // namespace skybird
