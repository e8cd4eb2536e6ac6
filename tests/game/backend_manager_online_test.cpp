// The backend manager with a client of a shared server: statistics handed over before the login
// (the client keeps them), the profile's board name given before each login, the retry pauses
// stretched by the client's spread.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/storage/prefs_store.h"
#include "game/profile/data.h"
#include "game/services/backend_manager.h"
#include "game/services/build_settings.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/backend_test_support.h"

namespace skybird {
namespace {

constexpr double kDt = 0.25;

// A scripted backend that behaves as a server's client says it does.
class ServerLikeBackend : public skybird_test::ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  bool KeepsStatisticsUntilSent() const override { return true; }
  bool WantsUserName() const override { return true; }
  void SetUserName(const std::string& name) override { names.push_back(name); }
  double LoginRetryFactor() override { return factors[static_cast<std::size_t>(drawn++) % 2]; }

  std::vector<std::string> names;
  std::vector<double> factors{0.5, 1.5};
  int drawn = 0;
};

class BackendManagerOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::DataDir::SetCurrent(dir.path().string());
    eng::PrefsStore::Shared().Open(eng::PrefsStore::DefaultPath(dir.path().string()));
    BuildSettings::SetCurrent(BuildSettings::Defaults());
    world.SetSceneLoader(scenes.Loader());
    auto client = std::make_unique<ServerLikeBackend>(world);
    backend = client.get();
    platform::BackendClient::InstallShared(std::move(client));
  }
  void TearDown() override { platform::BackendClient::InstallShared(nullptr); }
  void Boot() {
    data = world.CreateObject("Data")->AddComponent<Data>();
    manager = world.CreateObject("BackendManager")->AddComponent<BackendManager>();
  }
  void Run(double seconds) {
    for (long n = std::lround(seconds / kDt); n > 0; --n) world.Frame(kDt);
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  skybird_test::CountingScenes scenes{{"Menu"}};
  ServerLikeBackend* backend = nullptr;
  Data* data = nullptr;
  BackendManager* manager = nullptr;
};

TEST_F(BackendManagerOnlineTest, StatisticsBeforeTheLoginAreHandedToTheClientThatKeepsThem) {
  backend->failFirst = 2;
  Boot();
  manager->SetStat("PlayLevel", 3);
  world.Frame(kDt);
  ASSERT_FALSE(manager->isLoggedIn());
  manager->SetStat("PlayLevel", 4);
  // The offline profile's starting coins among them: nothing made before the login is lost.
  std::vector<std::string> sent;
  for (const auto& r : backend->record->statistics)
    sent.push_back(r.statistics[0].name + "=" + std::to_string(r.statistics[0].value));
  EXPECT_EQ(sent, (std::vector<std::string>{"PlayLevel=3", "Coins=10", "PlayLevel=4"}));
}

TEST_F(BackendManagerOnlineTest, EachLoginCarriesTheStoredBoardNameMadeOnce) {
  backend->failFirst = 1;
  Boot();
  Run(3);
  ASSERT_TRUE(manager->isLoggedIn());
  ASSERT_EQ(backend->names.size(), 2u) << "one name before each of the two logins";
  EXPECT_FALSE(backend->names[0].empty());
  EXPECT_EQ(backend->names[0], backend->names[1]);
  EXPECT_EQ(Data::Store().FindString("UserName"), backend->names[0]);
}

TEST_F(BackendManagerOnlineTest, RetryPausesAreStretchedByTheClientsSpread) {
  backend->failFirst = -1;
  Boot();
  for (int guard = 0; backend->record->logins.size() < 4 && guard < 1000; ++guard)
    world.Frame(kDt);
  const auto& r = *backend->record;
  ASSERT_GE(r.logins.size(), 4u);
  // 1 s x 0.5, 2 s x 1.5, 4 s x 0.5, within a frame.
  const std::vector<double> expected = {0.5, 3, 2};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(r.loginTimes[i + 1] - r.failureTimes[i], expected[i], kDt) << "retry " << i + 1;
  EXPECT_EQ(manager->retryDelay(), 8) << "the base pause doubles as before";
}

}  // namespace
}  // namespace skybird
