// The statistics switch: with it off a level played from start-up to its end sends no statistic
// to the local backend, with it on the same play does; the level plays alike either way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/engine_setup.h"
#include "engine/audio/audio_listener.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/device/device_id.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"
#include "game/services/backend_manager.h"
#include "platform/backend/local_backend.h"
#include "tests/engine/storage_scratch_dir.h"

namespace {

constexpr double kDt = 1.0 / 64;
const char* const kSentByPlay[] = {"Coins", "LevelStart", "AttemptEnd"};

class StatisticsSwitch : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    eng::DataDir::SetCurrent(dir.path().string());
    eng::Device::Reset();
    setup = std::make_unique<skybird::EngineSetup>(world, content, /*headless=*/true);
    world.SetSceneLoader(content.MakeSceneLoader());
    world.MakeCurrent();
    skybird::platform::BackendClient::InstallShared(std::make_unique<skybird::platform::LocalBackend>(dir.path()));
    eng::Log::Clear();
  }
  void TearDown() override {
    setup->Shutdown();
    skybird::platform::BackendClient::InstallShared(nullptr);
    eng::AudioListener::SetVolume(1);
  }
  skybird::platform::LocalBackend& backend() {
    return dynamic_cast<skybird::platform::LocalBackend&>(skybird::platform::BackendClient::Shared());
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) {
      backend().WaitIdle();
      world.Frame(kDt);
    }
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<skybird::EngineSetup> setup;
};

TEST_P(StatisticsSwitch, ALevelPlayedSendsStatisticsOnlyWhileTheSwitchIsOn) {
  const bool on = GetParam();
  {
    // The switch as a player left it in an earlier run.
    eng::PrefsStore store;
    store.Open(eng::PrefsStore::DefaultPath(dir.path()));
    store.SetInt("Statistics", on ? 1 : 0);
    store.Flush();
  }
  eng::PrefsStore::Shared().Open(eng::PrefsStore::DefaultPath(dir.path()));
  // The start-up scene's services; the login starts the profile, which opens the level.
  skybird::LaunchSettings::StartScene() = "Level1";
  auto* data = world.CreateObject("Data")->AddComponent<skybird::Data>();
  auto* manager = world.CreateObject("BackendManager")->AddComponent<skybird::BackendManager>();
  Frames(8);
  skybird::LaunchSettings::StartScene() = "Menu";
  ASSERT_TRUE(manager->isLoggedIn());
  ASSERT_EQ(world.activeSceneName(), "Level1");
  EXPECT_EQ(data->SendsStatistics(), on);
  skybird::GameController* gc = skybird::GameController::Instance();
  ASSERT_NE(gc, nullptr);
  // A few seconds of flight; the bird, left alone, may fall before they are over.
  Frames(64 * 5);
  gc->GameOver(true);
  Frames(8);
  ASSERT_TRUE(gc->isGameOvered) << "the level plays to its end either way";

  const std::string& device = eng::DeviceId::Current();
  ASSERT_TRUE(backend().StoredPlayerId(device).has_value()) << "the login is not a statistic";
  for (const char* name : kSentByPlay) {
    if (on)
      EXPECT_TRUE(backend().StoredStatistic(device, name).has_value()) << name;
    else
      EXPECT_EQ(backend().StoredStatistic(device, name), std::nullopt) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, StatisticsSwitch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
