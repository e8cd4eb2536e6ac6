// Game services: 64-bit best scores and achievements kept in the local file, the component's
// identifiers from the build settings, bad identifiers and bad files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "game/services/build_settings.h"
#include "game/services/game_services.h"
#include "platform/gameservices/local_game_services.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/open_files.h"

namespace skybird::platform {
namespace {

namespace fs = std::filesystem;

// Checks the file-backed store of scores and achievements, first directly and then through the
// GameServices component with the store installed as the shared client. A restart is imitated by
// letting one store go out of scope and opening another over the same scratch directory, so what
// the second one reads has come through the file. Reads are expected to see submissions made just
// before them, but the worker's log lines need WaitIdle and then a frame. The shared client and
// the build settings outlive a test, so the component fixture resets both.
class LocalGameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Log::Clear(); }
  // Runs the frames that deliver the worker's log lines.
  void Deliver(LocalGameServices& s) {
    // The wait comes first: a line posted after the frame had run would be missing from the log
    // when the test looks.
    s.WaitIdle();
    world.Frame(0.02);
  }

  skybird_test::ScratchDir dir;
  eng::World world;
};

TEST_F(LocalGameServicesTest, LeaderboardKeepsTheBest64BitScoreAcrossRestarts) {
  // Cut to 32 bits this would become 705,032,704, which is still above 5 and 7, so the check
  // compares the exact value.
  const std::int64_t big = 5'000'000'000;  // past the 32-bit range
  {
    LocalGameServices s(dir.path());
    // A board without scores answers nullopt, not 0, because 0 can be a real score.
    EXPECT_EQ(s.BestScore("height"), std::nullopt);
    s.SubmitScore("height", 5);
    s.SubmitScore("height", big);
    s.SubmitScore("height", 7);
    // A first score below zero still becomes the best; a best that started from 0 would hide it.
    s.SubmitScore("other", -3);
    EXPECT_EQ(s.BestScore("height"), big);
    // Best and latest are kept apart: after 5, 5,000,000,000 and 7 the best stays at the middle
    // one and the latest is 7.
    EXPECT_EQ(s.LatestScore("height"), 7);
    EXPECT_EQ(s.BestScore("other"), -3);
  }
  LocalGameServices s(dir.path());
  EXPECT_EQ(s.BestScore("height"), big);
  EXPECT_EQ(s.LatestScore("height"), 7);
}

TEST_F(LocalGameServicesTest, AVerifiedScoreIsKeptAsAPlainOneWhereNothingVerifies) {
  LocalGameServices s(dir.path());
  GameServicesClient& client = s;
  // Both a JSON proof and an empty one are accepted. 12 and then 4 leave the best at 12 and the
  // latest at 4, as with SubmitScore.
  client.SubmitVerifiedScore("height", 12, R"({"format": 1})");
  client.SubmitVerifiedScore("height", 4, "");
  EXPECT_EQ(s.BestScore("height"), 12);
  EXPECT_EQ(s.LatestScore("height"), 4);
}

TEST_F(LocalGameServicesTest, AchievementsUnlockOnceAndStayUnlocked) {
  {
    LocalGameServices s(dir.path());
    s.UnlockAchievement("bubble");
    s.UnlockAchievement("bubble");
    EXPECT_TRUE(s.IsUnlocked("bubble"));
    EXPECT_FALSE(s.IsUnlocked("cap"));
    // Delivered while the store is still alive, so a complaint about the second unlock would be in
    // the log for the check below.
    Deliver(s);
  }
  EXPECT_FALSE(skybird_test::LogHas({"local game services"})) << "unlocking twice is no error";
  LocalGameServices s(dir.path());
  EXPECT_TRUE(s.IsUnlocked("bubble"));
}

TEST_F(LocalGameServicesTest, MissingOrMalformedIdentifiersAreDroppedWithAWarning) {
  LocalGameServices s(dir.path());
  for (const std::string& id : {std::string(), std::string("a\tb"), std::string(300, 'x')}) {
    // Cleared for each identifier, or the warnings of the one before would satisfy the checks.
    eng::Log::Clear();
    s.SubmitScore(id, 1);
    s.UnlockAchievement(id);
    EXPECT_TRUE(skybird_test::LogHas({"warning: game services", "leaderboard"}));
    EXPECT_TRUE(skybird_test::LogHas({"warning: game services", "achievement"}));
    EXPECT_EQ(s.BestScore(id), std::nullopt);
    EXPECT_FALSE(s.IsUnlocked(id));
  }
}

TEST_F(LocalGameServicesTest, BadFileIsMovedAsideAndAFreshOneStarted) {
  // Makes an SQLite file with our version mark and the layout SQL gives it.
  auto database = [](const char* sql) {
    // The returned function keeps only the pointer to the SQL, which is enough because the callers
    // pass string literals.
    return [sql](const fs::path& path) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    };
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  // One file is not SQLite at all; the other carries the version mark but lacks the expected
  // columns, so the mark alone must not be enough to accept a file.
  const std::vector<Case> cases = {
      {"text", [](const fs::path& p) { skybird_test::WriteFile(p, "garbage, not a database"); }},
      {"our version, other columns",
       database("CREATE TABLE scores (leaderboard_id TEXT, best INTEGER); "
                "CREATE TABLE achievements (achievement_id TEXT); PRAGMA user_version = 1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, since the count below expects exactly one file moved aside.
    for (const std::string& name : dir.List()) fs::remove_all(dir.path() / name);
    const fs::path file = LocalGameServices::FilePath(dir.path());
    c.make(file);
    // Read before the store opens the file, to compare with the moved copy byte for byte.
    const std::string original = skybird_test::ReadFile(file);
    eng::Log::Clear();

    LocalGameServices s(dir.path());
    s.SubmitScore("height", 12);
    EXPECT_EQ(s.BestScore("height"), 12);
    Deliver(s);
    EXPECT_TRUE(skybird_test::LogHas({"error: local game services", "moved it to"}));
    std::vector<std::string> moved;
    for (const std::string& name : dir.List())
      if (name.rfind("gameservices.sqlite.corrupt-", 0) == 0) moved.push_back(name);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(skybird_test::ReadFile(dir.path() / moved[0]), original) << "kept as it was";
    // The connection that found the file bad is closed, not left holding it.
    EXPECT_EQ(skybird_test::OpenFilesNamed(moved[0]), std::vector<std::string>{});
  }
}

TEST_F(LocalGameServicesTest, ShutdownFinishesQueuedSubmissions) {
  {
    LocalGameServices s(dir.path());
    // The scores rise, so a best of 40 after reopening means that even the last queued submission
    // was written before the destructor returned.
    for (int i = 1; i <= 40; ++i) s.SubmitScore("height", i);
    s.UnlockAchievement("cap");
  }
  LocalGameServices s(dir.path());
  EXPECT_EQ(s.BestScore("height"), 40);
  EXPECT_TRUE(s.IsUnlocked("cap"));
}

class GameServicesComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.heightLeaderboardId = "board-H";
    settings.sunglassesAchievementId = "ach-S";
    settings.bubbleAchievementId = "ach-B";
    settings.capAchievementId = "ach-C";
    BuildSettings::SetCurrent(settings);
    auto client = std::make_unique<LocalGameServices>(dir.path());
    // The raw pointer is taken before the move and stays usable only while the client is
    // installed, that is until TearDown.
    local = client.get();
    GameServicesClient::InstallShared(std::move(client));
    // Added last, so the identifiers and the shared client are in place before the component
    // exists.
    services = world.CreateObject("GameServices")->AddComponent<GameServices>();
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the client is let go while its
    // directory object still exists.
    GameServicesClient::InstallShared(nullptr);
    BuildSettings::SetCurrent(BuildSettings::Defaults());
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  BuildSettings settings = BuildSettings::Defaults();
  LocalGameServices* local = nullptr;
  GameServices* services = nullptr;
};

TEST_F(GameServicesComponentTest, OperationsReachTheConfiguredTargets) {
  services->SubmitScoreToLeaderboard(0);
  EXPECT_EQ(local->BestScore("board-H"), 0) << "a fresh profile's record is submitted too";
  // The largest 32-bit int, the top of the range for a score held as an int.
  services->SubmitScoreToLeaderboard(2147483647);
  EXPECT_EQ(local->BestScore("board-H"), 2147483647);

  struct Case {
    const char* operation;
    const char* achievement;
  };
  const std::vector<Case> cases = {{"SubmitSunglassesAchivement", "ach-S"},
                                   {"SubmitBubbleAchivement", "ach-B"},
                                   {"SubmitCapAchivement", "ach-C"}};
  for (const Case& c : cases) {
    // Called by name, as content and scripts do.
    const eng::OperationInfo* op = services->type()->operation(c.operation);
    ASSERT_NE(op, nullptr) << c.operation;
    eng::PlainReader reader;
    ASSERT_TRUE(op->call(*services, eng::Json::array(), reader));
    EXPECT_TRUE(local->IsUnlocked(c.achievement)) << c.operation;
  }
  // A second pass, to show that a later unlock did not undo an earlier one.
  for (const Case& c : cases) EXPECT_TRUE(local->IsUnlocked(c.achievement));
}

TEST_F(GameServicesComponentTest, SurvivesSceneLoadsAndIsFoundByInstance) {
  // Both callbacks accept any name, so the scene change succeeds without scene content.
  world.SetSceneLoader({[](const std::string&) { return true; },
                        [](eng::World&, const std::string&) { return true; }});
  ASSERT_TRUE(world.LoadSceneNow("Menu"));
  EXPECT_EQ(GameServices::Instance(), services);
}

TEST(GameServicesSharedTest, DefaultClientFollowsTheDataDirectory) {
  skybird_test::ScratchDir a, b;
  eng::DataDir::SetCurrent(a.path().string());
  GameServicesClient::Shared().SubmitScore("height", 3);
  eng::DataDir::SetCurrent(b.path().string());
  // The cast to a reference throws if the shared client is of another type, which fails the test.
  auto& second = dynamic_cast<LocalGameServices&>(GameServicesClient::Shared());
  EXPECT_EQ(second.dataDir(), b.path());
  EXPECT_EQ(second.BestScore("height"), std::nullopt);
  // A second store opened over the first directory finds the 3 only if the replaced client had
  // written it out.
  EXPECT_EQ(LocalGameServices(a.path()).BestScore("height"), 3)
      << "the first was finished when it was replaced";
  GameServicesClient::InstallShared(nullptr);
}

}  // namespace
}  // namespace skybird::platform
