// The backend manager's start-up: login, profile start, the logged failure with growing retries,
// offline play, the late login, and statistics that need a login.
#include "game/services/backend_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device_id.h"
#include "game/profile/data.h"
#include "game/services/build_settings.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/backend_test_support.h"

namespace skybird {
namespace {

using skybird_test::ScriptedBackend;

// Drives the backend manager against a scripted client and checks when it logs in, retries, starts
// the profile and sends statistics. The fixture installs the settings and the client first; Boot
// then creates the objects, which sends the login, and the queued answer arrives in a later world
// frame. Game time moves only through explicit frames of this length, so a test decides exactly
// how many seconds pass. The client writes the requests and their times into a shared record,
// which the tests read through asked().
constexpr double kDt = 0.25;

class BackendManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::Clear();
    eng::DataDir::SetCurrent(dir.path().string());
    BuildSettings settings = BuildSettings::Defaults();
    settings.backendTitleId = "TITLE-T";
    BuildSettings::SetCurrent(settings);
    world.SetSceneLoader(scenes.Loader());
    auto client = std::make_unique<ScriptedBackend>(world);
    // The pointer is taken before the move. The shared slot then owns the client, so this stays
    // valid until TearDown installs null.
    backend = client.get();
    platform::BackendClient::InstallShared(std::move(client));
  }
  void TearDown() override {
    // The client and the settings are process-wide, so a later test would inherit this one's
    // script and title if they stayed.
    platform::BackendClient::InstallShared(nullptr);
    BuildSettings::SetCurrent(BuildSettings::Defaults());
  }

  // The start-up scene's two objects that matter here; creating the manager sends the login.
  void Boot() {
    data = world.CreateObject("Data")->AddComponent<Data>();
    manager = world.CreateObject("BackendManager")->AddComponent<BackendManager>();
  }
  void Run(double seconds) {
    // Rounds to whole frames: Run(120) makes 480 frames of 0.25 s.
    for (long n = std::lround(seconds / kDt); n > 0; --n) world.Frame(kDt);
  }
  int menuLoads() const { return scenes.builds("Menu"); }
  const ScriptedBackend::Record& asked() const { return *backend->record; }

  skybird_test::ScratchDir dir;
  eng::World world;
  skybird_test::CountingScenes scenes{{"Menu"}};
  ScriptedBackend* backend = nullptr;
  Data* data = nullptr;
  BackendManager* manager = nullptr;
};

TEST_F(BackendManagerTest, LoginAtCreationStartsTheProfileOnceItSucceeds) {
  Boot();
  // Sent at creation with this device's id, the create flag and the build's title.
  ASSERT_EQ(asked().logins.size(), 1u);
  EXPECT_EQ(asked().logins[0].deviceId, eng::DeviceId::Current());
  EXPECT_TRUE(asked().logins[0].createAccount);
  EXPECT_EQ(asked().loginTitles[0], "TITLE-T");
  // Nothing starts before the answer.
  EXPECT_FALSE(data->started());
  EXPECT_EQ(menuLoads(), 0);

  // Two minutes is longer than the longest retry pause of 60 s, so a needless second login would
  // show in the count below.
  Run(120);
  EXPECT_TRUE(manager->isLoggedIn());
  EXPECT_TRUE(data->started());
  EXPECT_EQ(menuLoads(), 1);
  EXPECT_EQ(asked().logins.size(), 1u);
  // Logged in before the profile loads, so the fresh profile's coins are reported.
  ASSERT_EQ(asked().statistics.size(), 1u);
  EXPECT_EQ(asked().statistics[0].statistics[0].name, "Coins");
  EXPECT_EQ(asked().statistics[0].statistics[0].value, 10);
  // The manager survives the menu load.
  EXPECT_EQ(BackendManager::Instance(), manager);
}

TEST_F(BackendManagerTest, TitleAlreadySetIsKept) {
  // Must come before Boot, because the login goes out as the manager is created.
  backend->SetTitleId("PRESET");
  Boot();
  ASSERT_EQ(asked().loginTitles.size(), 1u);
  EXPECT_EQ(asked().loginTitles[0], "PRESET");
}

TEST_F(BackendManagerTest, FailedLoginLogsThreeLinesAndStartsTheProfileOffline) {
  backend->failFirst = -1;
  Boot();
  // Drops the lines logged during creation. The answer is still queued, and the single frame that
  // follows delivers it.
  eng::Log::Clear();
  world.Frame(kDt);

  const std::vector<std::string> expected = {
      "warning: Something went wrong with your first API call.  :(",
      "error: Here's some debug information:",
      "error: LoginWithDeviceId failed: ServiceUnavailable: scripted outage"};
  const auto& lines = eng::Log::Lines();
  auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end());
  // Guards the copy of three lines below, which would run past the end if fewer followed.
  ASSERT_GE(lines.end() - first, 3);
  EXPECT_EQ(std::vector<std::string>(first, first + 3), expected);

  EXPECT_FALSE(manager->isLoggedIn());
  // Read before Run(1), since the first retry is due one second after the failure and could raise
  // the count.
  EXPECT_EQ(manager->loginFailures(), 1);
  EXPECT_TRUE(data->started());
  Run(1);
  EXPECT_EQ(menuLoads(), 1);
}

TEST_F(BackendManagerTest, RetriesWaitOneSecondDoublingUpToAMinuteOfRealTime) {
  backend->failFirst = -1;
  Boot();
  // Real time: a stopped game (pause, advertisement) does not hold the retries back.
  world.time().timeScale = 0;
  const std::vector<double> delays = {1, 2, 4, 8, 16, 32, 60, 60, 60};
  // Nine pauses lie between ten logins, so the loop runs until the tenth. The pauses add up to 243
  // s, or 972 frames, plus those that deliver answers; the guard ends the loop if the retries
  // stop.
  for (int guard = 0; asked().logins.size() <= delays.size() && guard < 10000; ++guard)
    world.Frame(kDt);
  ASSERT_GT(asked().logins.size(), delays.size());
  // A pause runs from the delivery of a failure to the next login call, not from login to login.
  // Multiples of 0.25 are exact in a double, so the times can be compared without a tolerance.
  for (std::size_t i = 0; i < delays.size(); ++i)
    EXPECT_DOUBLE_EQ(asked().loginTimes[i + 1] - asked().failureTimes[i], delays[i])
        << "pause before retry " << i + 1;
  EXPECT_EQ(menuLoads(), 1);
  EXPECT_EQ(manager->retryDelay(), BackendManager::kMaxRetryDelay);
}

TEST_F(BackendManagerTest, LateLoginDoesNotStartTheProfileAgain) {
  backend->failFirst = 3;
  Boot();
  // Pauses of 1, 2 and 4 s precede the fourth login, which succeeds. The last 2 s cover the frames
  // that deliver the answers.
  Run(1 + 2 + 4 + 2);
  ASSERT_EQ(asked().logins.size(), 4u);
  EXPECT_TRUE(manager->isLoggedIn());
  EXPECT_EQ(menuLoads(), 1);
  EXPECT_FALSE(skybird_test::LogHas({"already loaded"}));
  // Logged in: no more logins.
  Run(200);
  EXPECT_EQ(asked().logins.size(), 4u);
}

TEST_F(BackendManagerTest, StatisticsAreDroppedWhileLoggedOutAndSentOnceLoggedIn) {
  backend->failFirst = 1;
  Boot();
  // Sent before any answer, and during offline play (the fresh profile's coins among them).
  manager->SetStat("PlayLevel", 3);
  world.Frame(kDt);
  ASSERT_TRUE(data->started());
  ASSERT_FALSE(manager->isLoggedIn());
  manager->SetStat("PlayLevel", 4);
  EXPECT_TRUE(asked().statistics.empty());

  Run(2);
  ASSERT_TRUE(manager->isLoggedIn());
  EXPECT_TRUE(asked().statistics.empty()) << "nothing is queued for after the login";
  manager->SetStat("PlayLevel", 7);
  // The client records a request inside the call itself, so no frame is needed before this check.
  ASSERT_EQ(asked().statistics.size(), 1u);
  ASSERT_EQ(asked().statistics[0].statistics.size(), 1u);
  EXPECT_EQ(asked().statistics[0].statistics[0].name, "PlayLevel");
  EXPECT_EQ(asked().statistics[0].statistics[0].value, 7);
}

TEST_F(BackendManagerTest, SetStatIsCallableByName) {
  Boot();
  Run(1);
  const eng::OperationInfo* op = manager->type()->operation("SetStat");
  ASSERT_NE(op, nullptr);
  eng::PlainReader reader;
  // Earlier reports, such as the starting coins, may already be recorded, so the check is relative
  // to this count.
  const std::size_t before = asked().statistics.size();
  ASSERT_TRUE(op->call(*manager, eng::Json::array({"AdSimple", 1}), reader));
  ASSERT_EQ(asked().statistics.size(), before + 1);
  EXPECT_EQ(asked().statistics.back().statistics[0].name, "AdSimple");
  EXPECT_EQ(asked().statistics.back().statistics[0].value, 1);
}

// Stands outside the fixture because the fixture's world lives for the whole test, while here the
// world must end with an answer pending.
TEST(BackendManagerLifetimeTest, AnswerForAManagerThatIsGoneIsDropped) {
  skybird_test::ScratchDir dir;
  eng::DataDir::SetCurrent(dir.path().string());
  {
    eng::World first;
    auto client = std::make_unique<ScriptedBackend>(first);
    ScriptedBackend* backend = client.get();
    backend->failFirst = -1;
    platform::BackendClient::InstallShared(std::move(client));
    first.CreateObject("BackendManager")->AddComponent<BackendManager>();
    ASSERT_EQ(backend->record->logins.size(), 1u);
  }  // the world goes with the failure answer still queued
  eng::World second;
  eng::Log::Clear();
  // The dispatcher outlives the first world, so this frame runs its failure answer. The manager's
  // handler would log the warning if it still acted, so its absence shows that the answer was
  // dropped.
  second.Frame(kDt);
  EXPECT_FALSE(skybird_test::LogHas({"Something went wrong"}));
  platform::BackendClient::InstallShared(nullptr);
}

}  // namespace
}  // namespace skybird
