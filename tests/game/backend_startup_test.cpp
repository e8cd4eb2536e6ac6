// Start-up against the real local services: a fresh install's login and reports, every login
// failing, the offline start followed by a late login, and the same account on the next run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device_id.h"
#include "game/profile/data.h"
#include "game/services/backend_manager.h"
#include "game/services/build_settings.h"
#include "game/services/game_services.h"
#include "platform/backend/local_backend.h"
#include "platform/gameservices/local_game_services.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/backend_test_support.h"

namespace skybird {
namespace {

using platform::BackendClient;
using platform::GameServicesClient;
using platform::LocalBackend;
using platform::LocalGameServices;

// Runs the start-up scene's services against the local backend and game services, and checks what
// they store for this device. Boot creates the objects, and Run lets the backend's worker finish
// before each frame, so the results do not depend on thread timing. Tests that need failing logins
// install their own backend before Boot; the others use the default that Shared() supplies.
// Accounts and statistics live under the scratch directory, which is how a second run in the same
// test finds the first one's account.
constexpr double kDt = 0.05;

class BackendStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::Clear();
    eng::DataDir::SetCurrent(dir.path().string());
    BuildSettings::SetCurrent(BuildSettings::Defaults());
    // Drops a client left by an earlier test. With null installed, the next Shared() call supplies
    // the local client that the casts below expect.
    BackendClient::InstallShared(nullptr);
    GameServicesClient::InstallShared(nullptr);
    NewWorld();
  }
  void TearDown() override {
    // The components go first, while the clients they talk to still exist.
    world.reset();
    BackendClient::InstallShared(nullptr);
    GameServicesClient::InstallShared(nullptr);
  }

  void NewWorld() {
    // The world's loader points into scenes, so the old world must go before scenes is replaced.
    world.reset();
    world = std::make_unique<eng::World>();
    scenes = std::make_unique<skybird_test::CountingScenes>(std::vector<std::string>{"Menu"});
    world->SetSceneLoader(scenes->Loader());
  }
  // The start-up scene's services, in the order the scene holds them.
  void Boot() {
    data = world->CreateObject("Data")->AddComponent<Data>();
    world->CreateObject("GameServices")->AddComponent<GameServices>();
    manager = world->CreateObject("BackendManager")->AddComponent<BackendManager>();
  }
  // A reference cast throws std::bad_cast if another kind of client is installed. The client is
  // looked up on each call because tests replace it.
  LocalBackend& backend() { return dynamic_cast<LocalBackend&>(BackendClient::Shared()); }
  LocalGameServices& services() {
    return dynamic_cast<LocalGameServices&>(GameServicesClient::Shared());
  }
  // Frames whose start sees every answer the worker has made by then, as on a quick device.
  void Run(double seconds) {
    // 0.05 has no exact binary form, so the quotient is rounded, not cut: Run(1) makes 20 frames
    // even if the division lands just under 20.
    for (long n = std::lround(seconds / kDt); n > 0; --n) {
      backend().WaitIdle();
      world->Frame(kDt);
    }
  }
  const std::string& device() const { return eng::DeviceId::Current(); }

  skybird_test::ScratchDir dir;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<skybird_test::CountingScenes> scenes;
  Data* data = nullptr;
  BackendManager* manager = nullptr;
};

TEST_F(BackendStartupTest, FreshInstallLogsInThenReportsTheStartingProfile) {
  Boot();
  Run(1);
  ASSERT_TRUE(manager->isLoggedIn());
  EXPECT_EQ(scenes->builds("Menu"), 1);
  EXPECT_TRUE(backend().StoredPlayerId(device()).has_value()) << "the login made the account";
  EXPECT_EQ(backend().titleId(), BuildSettings::Defaults().backendTitleId);
  EXPECT_EQ(backend().StoredStatistic(device(), "Coins"), 10);
  EXPECT_EQ(services().BestScore(BuildSettings::Defaults().heightLeaderboardId), 0);
}

TEST_F(BackendStartupTest, EveryLoginFailingStillOpensTheMenuAndSendsNothing) {
  BackendClient::InstallShared(
      std::make_unique<LocalBackend>(dir.path(), LocalBackend::Options{-1}));
  Boot();
  Run(10);
  EXPECT_FALSE(manager->isLoggedIn());
  // With pauses of 1, 2 and 4 s, failures come roughly 0, 1, 3 and 7 s into the run. Asking for
  // three of those four leaves room for the frames the answers take.
  EXPECT_GE(manager->loginFailures(), 3);
  EXPECT_EQ(scenes->builds("Menu"), 1);
  EXPECT_TRUE(data->started());
  EXPECT_EQ(data->coins, 10);
  EXPECT_TRUE(skybird_test::LogHas({"Something went wrong with your first API call.  :("}));
  EXPECT_EQ(backend().StoredPlayerId(device()), std::nullopt);
}

TEST_F(BackendStartupTest, OfflineStartThenLateLoginSendsOnlyLaterStatistics) {
  BackendClient::InstallShared(
      std::make_unique<LocalBackend>(dir.path(), LocalBackend::Options{1}));
  Boot();
  // Half a second is shorter than the first pause of 1 s, so the game is still offline here. The
  // next Run(1) carries it past the retry.
  Run(0.5);
  ASSERT_TRUE(data->started()) << "started offline after the first failure";
  ASSERT_FALSE(manager->isLoggedIn());
  Run(1);
  ASSERT_TRUE(manager->isLoggedIn());
  EXPECT_EQ(scenes->builds("Menu"), 1) << "the late login does not start the profile again";
  // The starting coins were reported while logged out, so they were dropped.
  EXPECT_EQ(backend().StoredStatistic(device(), "Coins"), std::nullopt);
  // The report carries the new total, 10 + 5 = 15, not the amount added.
  ASSERT_TRUE(data->AddCoins(5));
  EXPECT_EQ(backend().StoredStatistic(device(), "Coins"), 15);
}

TEST_F(BackendStartupTest, NextRunLogsInToTheSameAccount) {
  Boot();
  Run(1);
  const std::optional<std::string> first = backend().StoredPlayerId(device());
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(skybird_test::LogHas({"backend: logged in with a new account"}));

  // A new run: a new world and a new client on the same data directory.
  NewWorld();
  // The next Shared() call then builds a fresh client, which has to find the account in the data
  // directory and not in memory.
  BackendClient::InstallShared(nullptr);
  // The first run logged a new account, and that line would fail the check below.
  eng::Log::Clear();
  Boot();
  Run(1);
  ASSERT_TRUE(manager->isLoggedIn());
  EXPECT_FALSE(skybird_test::LogHas({"new account"}));
  EXPECT_EQ(backend().StoredPlayerId(device()), first);
}

}  // namespace
}  // namespace skybird
