// Start-up end to end: the start-up scene logs in, loads the profile and opens the menu, which
// shows the profile; the new profile's coins and record reach the online services.
#include <gtest/gtest.h>

#include "engine/device/device_id.h"
#include "engine/ui/text.h"
#include "game/menu/campaign.h"
#include "game/services/build_settings.h"
#include "platform/backend/local_backend.h"
#include "platform/gameservices/local_game_services.h"
#include "tests/game/profile_test_env.h"

namespace {

using profile_test::Env;
using skybird::Data;
namespace sp = skybird::platform;

/// The local online services of the test's data directory, shut down (workers joined) before
/// the directory goes.
struct LocalServices {
  explicit LocalServices(const std::filesystem::path& dir) {
    auto b = std::make_unique<sp::LocalBackend>(dir);
    backend = b.get();
    sp::BackendClient::InstallShared(std::move(b));
    auto g = std::make_unique<sp::LocalGameServices>(dir);
    services = g.get();
    sp::GameServicesClient::InstallShared(std::move(g));
  }
  ~LocalServices() {
    sp::BackendClient::InstallShared(nullptr);
    sp::GameServicesClient::InstallShared(nullptr);
  }
  sp::LocalBackend* backend;
  sp::LocalGameServices* services;
};

/// Runs the start-up scene until the menu is open (or a bound of frames is reached).
bool StartUpToMenu(Env& env, LocalServices& online) {
  if (!env.world->LoadSceneNow("Boot")) return false;
  for (int i = 0; i < 600 && env.world->activeSceneName() != "Menu"; ++i) {
    online.backend->WaitIdle();  // the login answer is posted before the next frame
    env.world->Frame(1.0 / 60);
  }
  return env.world->activeSceneName() == "Menu";
}

std::string Label(Env& env, const std::string& path) {
  eng::Object* o = env.world->FindByPath(path);
  auto* text = o ? o->GetComponent<eng::Text>() : nullptr;
  return text ? text->text : "<no label at " + path + ">";
}

TEST(ProfileStartup, AFreshInstallOpensTheMenuWithTheNewProfile) {
  Env env;
  LocalServices online(env.dir.path());
  ASSERT_TRUE(StartUpToMenu(env, online));

  // Every process-wide object came along into the menu.
  for (const char* name :
       {"Data", "Timer", "AdsManager", "AudioManager", "BackendManager", "GameServices"})
    EXPECT_NE(env.world->FindByPath(name), nullptr) << name;
  Data* data = Data::Instance();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->started());
  EXPECT_EQ(data->coins, 10);

  // The starting coins were reported as the statistic, the empty record to the leaderboard.
  online.backend->WaitIdle();
  online.services->WaitIdle();
  EXPECT_EQ(online.backend->StoredStatistic(eng::DeviceId::Current(), "Coins"), 10);
  EXPECT_EQ(online.services->LatestScore(skybird::BuildSettings::Current().heightLeaderboardId), 0);

  env.world->Frame(1.0 / 60);  // the menu starts
  EXPECT_EQ(Label(env, "Canvas/Coins/Value"), "10");
  EXPECT_EQ(Label(env, "Canvas/Record/Value"), "0km");
  ASSERT_TRUE(data->AddCoins(5));
  for (int i = 0; i < 40; ++i) env.world->Frame(1.0 / 60);  // the label rolls for 0.5 s
  EXPECT_EQ(Label(env, "Canvas/Coins/Value"), "15");

  // The map offers the first level, and its play button opens it.
  auto* map = env.world->FindObjectOfType<skybird::Campaign>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->selectedLevel, 1);
  map->OnPlayClick();
  env.world->Frame(1.0 / 60);
  EXPECT_EQ(env.world->activeSceneName(), "Level1");
}

TEST(ProfileStartup, ASecondStartCountsTwoEntries) {
  Env env;
  {
    LocalServices online(env.dir.path());
    ASSERT_TRUE(StartUpToMenu(env, online));
    env.Restart();
  }
  LocalServices online(env.dir.path());
  ASSERT_TRUE(StartUpToMenu(env, online));
  EXPECT_EQ(Data::Instance()->entries, 2);
  EXPECT_EQ(env.OnDisk()->GetInt("Entries"), 2);
}

}  // namespace
