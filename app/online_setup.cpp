// Online services of a run: the server's HTTP clients, sharing one session and outbox.
#include "app/online_setup.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"
#include "engine/device/data_dir.h"
#include "platform/backend/http_backend.h"
#include "platform/gameservices/http_game_services.h"
#include "platform/online/online_service.h"

namespace skybird {

std::string InstallOnlineServices(const std::string& flagUrl, const std::string& settingUrl) {
  std::string text = flagUrl.empty() ? settingUrl : flagUrl;
  if (text.empty()) return "";
#ifdef __EMSCRIPTEN__
  // "/" is the page's own address: the proxy in front serves the page and the API together,
  // and the browser lets a page talk to its own address without further permission.
  if (text == "/") {
    const char* origin = emscripten_run_script_string("location.origin");
    text = origin ? origin : "";
  }
#endif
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
