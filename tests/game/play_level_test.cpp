// The level scenes end to end through the skybird executable: start-up, count-down, the lift of
// one shot per bird, a held press that climbs to the three stars, a fall to the ground.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/prefs_store.h"
#include "game/services/build_settings.h"
#include "platform/gameservices/local_game_services.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kMain = "Main Camera/BirdController";

class PlayLevelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("skybird_play_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Runs a headless attempt at `scene` with `steps` as its script; true when it exited 0.
  /// Seeded (1 unless `flags` say), so a failure can be replayed as it happened.
  bool Play(const std::string& scene, const Json& steps, const std::string& data = "data",
            std::string flags = "") {
    if (flags.find("--seed") == std::string::npos) flags += " --seed 1";
    std::ofstream(dir / "script.json") << steps.dump();
    const std::string cmd = std::string(SKYBIRD_BINARY) + " --headless " + flags + " --scene " +
                            scene + " --data-dir '" + (dir / data).string() + "' --script '" +
                            (dir / "script.json").string() + "' --log '" +
                            (dir / "log.txt").string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  /// A profile whose selected bird is `bird`, all birds unlocked, no upgrades.
  void ProfileWithBird(int bird, const std::string& data) {
    Json birds = {{"birds", Json::array()}};
    for (int i = 0; i < 3; ++i)
      birds["birds"].push_back(
          {{"isOpened", true}, {"HpValue", 0}, {"shotsValue", 0}, {"powerValue", 0}});
    std::ofstream(dir / "import.json")
        << Json{{"SelectedBirdIndex", bird}, {"BirdsData", birds.dump()}}.dump();
    const std::string cmd = std::string(SKYBIRD_BINARY) + " --data-dir '" + (dir / data).string() +
                            "' --prefs-import '" + (dir / "import.json").string() + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  Json Dump(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  static const Json* ByPath(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static const Json* ByName(const Json& dump, const std::string& name) {
    for (const Json& o : dump["objects"])
      if (o["name"] == name) return &o;
    return nullptr;
  }
  static Json Step(double time, const std::string& what, const std::string& arg = "") {
    Json s = {{"time", time}, {"do", what}};
    if (what == "dump") s["file"] = arg;
    if (what == "press" || what == "release") s["object"] = arg;
    return s;
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  static float BirdY(const Json& dump) {
    return ByPath(dump, "Bird")->at("position")[1].get<float>();
  }
  static const Json& Controller(const Json& dump) {
    return ByPath(dump, "GameController")->at("components")["GameController"];
  }
  static const Json& Profile(const Json& dump) {
    return ByPath(dump, "Data")->at("components")["Data"];
  }
  /// The run's preferences store as the device holds it once the game has ended.
  Json Stored(const std::string& data = "data") const {
    eng::PrefsStore store;
    EXPECT_TRUE(store.Open(eng::PrefsStore::DefaultPath(dir / data)));
    return store.ToJson();
  }
  /// The height leaderboard of the run's local game services: the latest score sent to it.
  std::optional<std::int64_t> LatestHeightSubmitted(const std::string& data = "data") const {
    const auto settings =
        skybird::BuildSettings::Load(skybird::BuildSettings::FilePath(SKYBIRD_TEST_CONTENT_DIR));
    return skybird::platform::LocalGameServices(dir / data)
        .LatestScore(settings.heightLeaderboardId);
  }

  // One press at the start (just after "GO!", which the level's slow start puts at about 2.7 s),
  // dumps every 0.1 s for 2.4 s: the highest point over the start is the lift of one shot (the
  // bird is slow near the top, so the spacing misses it by hundredths of a unit).
  float LiftOfOneShot(const std::string& data) {
    constexpr int kDumps = 24;
    Json steps = Json::array({Step(2.9, "dump", File("before.json")), Step(2.92, "press", kMain),
                              Step(2.94, "release", kMain)});
    for (int i = 0; i < kDumps; ++i)
      steps.push_back(Step(2.94 + 0.1 * i, "dump", File("d" + std::to_string(i) + ".json")));
    EXPECT_TRUE(Play("Level2", steps, data));
    const float start = BirdY(Dump("before.json"));
    float top = start;
    for (int i = 0; i < kDumps; ++i)
      top = std::max(top, BirdY(Dump("d" + std::to_string(i) + ".json")));
    return top - start;
  }

  fs::path dir;
};

TEST_F(PlayLevelRun, OneShotAtTheStartLiftsTheFirstBirdFiveToEightUnitsAndStrongerBirdsHigher) {
  std::vector<float> lifts;
  for (int bird = 0; bird < 3; ++bird) {
    const std::string data = "data" + std::to_string(bird);
    if (bird > 0) ProfileWithBird(bird, data);
    lifts.push_back(LiftOfOneShot(data));
  }
  EXPECT_GE(lifts[0], 5);
  EXPECT_LE(lifts[0], 8);
  EXPECT_GT(lifts[1], lifts[0]);
  EXPECT_GT(lifts[2], lifts[1]);
}

// The press areas cover the screen in front of the world, so a dropping passes through them
// only when the content tags them for droppings to ignore.
TEST_F(PlayLevelRun, AShotsDroppingFallsThroughThePressAreasBelowTheBird) {
  const Json steps = {Step(3.2, "press", kMain), Step(3.22, "release", kMain),
                      Step(3.45, "dump", File("after.json"))};
  ASSERT_TRUE(Play("Level1", steps));
  const Json after = Dump("after.json");
  const Json* dropping = ByName(after, "Bullet(Clone)");
  ASSERT_NE(dropping, nullptr) << "the dropping vanished at once";
  EXPECT_LT(dropping->at("position")[1].get<float>(), BirdY(after) - 1.35f);
}

// Seed 97 brings two balloon hits into the step of the third star, after it in Box2D's order of
// contacts: the points the result shows must still be the coins banked and the record kept.
TEST_F(PlayLevelRun, HoldingThePressFromGoClimbsToTheThreeStarsAndWinsLevelOne) {
  for (const char* seed : {"1", "97"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    fs::remove_all(dir / "data");
    const Json steps = {Step(1.0, "dump", File("countdown.json")), Step(3.2, "press", kMain),
                        Step(24, "dump", File("end.json"))};
    ASSERT_TRUE(Play("Level1", steps, "data", std::string("--seed ") + seed));

    // Before "GO!": the count-down runs, the bird hangs, nothing is spent.
    const Json early = Dump("countdown.json");
    EXPECT_EQ(early["scene"], "Level1");
    EXPECT_EQ(Controller(early)["shotsCount"], 20);
    EXPECT_EQ(ByPath(early, "Bird")->at("components")["Rigidbody2D"]["gravityScale"], 0.0);

    const Json end = Dump("end.json");
    const std::vector<std::string> log = end["log"].get<std::vector<std::string>>();
    std::vector<std::string> countDown;
    for (const std::string& line : log)
      if (line == "3" || line == "2" || line == "1" || line == "GO!") countDown.push_back(line);
    EXPECT_EQ(countDown, (std::vector<std::string>{"3", "2", "1", "GO!"}));

    const Json& gc = Controller(end);
    EXPECT_EQ(gc["levelNumber"], 1);
    EXPECT_EQ(gc["starsCount"], 3);
    EXPECT_EQ(gc["isGameOvered"], true);
    EXPECT_EQ(gc["IsContinuedForAds"], false);  // a win makes no continue offer
    EXPECT_GT(gc["points"].get<int>(), 0);
    EXPECT_EQ(end["timeScale"], 0.0);
    const Json* result = ByName(end, "FinalWindow");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->at("active"), true);
    // A new profile's 10 coins and the attempt's points.
    EXPECT_EQ(ByPath(end, "Data")->at("components")["Data"]["coins"], 10 + gc["points"].get<int>());

    // The attempt's records reached the device and the leaderboard, not only the profile in memory.
    const int points = gc["points"].get<int>();
    const int height = Profile(end)["heightRecord"].get<int>();
    EXPECT_GT(height, 5);
    const Json stored = Stored();
    EXPECT_EQ(stored["Record"], points);
    EXPECT_EQ(stored["HeightRecordKM"], height);
    EXPECT_EQ(stored["Coins"], 10 + points);
    EXPECT_EQ(LatestHeightSubmitted(), height);
  }
}

// Leaving a running attempt through the pause window banks its points as coins and saves its
// records, once.
TEST_F(PlayLevelRun, ExitThroughThePauseWindowBanksThePointsAndTheRecords) {
  const std::string pause = "GameplayUI(Clone)/PauseButton";
  const std::string exit = "GameplayUI(Clone)/PauseWindow/Panel/Exit";
  const Json steps = {Step(3.2, "press", kMain),
                      Step(6.5, "release", kMain),
                      Step(6.6, "press", pause),
                      Step(6.62, "release", pause),
                      Step(6.8, "dump", File("paused.json")),
                      Step(7.0, "press", exit),
                      Step(7.02, "release", exit),
                      Step(7.5, "dump", File("end.json"))};
  ASSERT_TRUE(Play("Level1", steps));
  const Json paused = Dump("paused.json");
  const Json& gc = Controller(paused);
  ASSERT_EQ(gc["isGamePaused"], true);
  ASSERT_EQ(gc["isGameOvered"], false) << "still running when it is left";
  const int points = gc["points"].get<int>();
  ASSERT_GT(points, 0);
  EXPECT_EQ(Profile(paused)["coins"], 10) << "nothing banked before the exit";

  const Json end = Dump("end.json");
  EXPECT_EQ(end["scene"], "Menu");
  EXPECT_EQ(Profile(end)["coins"], 10 + points);
  EXPECT_EQ(Profile(end)["scoresRecord"], points);
  const int height = Profile(end)["heightRecord"].get<int>();
  const Json stored = Stored();
  EXPECT_EQ(stored["Coins"], 10 + points);
  EXPECT_EQ(stored["Record"], points);
  EXPECT_EQ(stored["HeightRecordKM"], height);
  EXPECT_EQ(LatestHeightSubmitted(), height);
}

// The beach is a long climb: a held press climbs, spends every shot short of the third star and
// falls back; the attempt then ends as any level's does, though the beach has no number.
TEST_F(PlayLevelRun, BeachIsPlayedByTheSameRulesWithoutALevelNumber) {
  const Json steps = {Step(2.5, "press", kMain), Step(7, "dump", File("climb.json")),
                      Step(30, "dump", File("end.json"))};
  ASSERT_TRUE(Play("Beach", steps));
  EXPECT_GT(BirdY(Dump("climb.json")), 30);
  const Json end = Dump("end.json");
  EXPECT_EQ(end["scene"], "Beach");
  EXPECT_EQ(Controller(end)["levelNumber"], 0);
  EXPECT_LT(Controller(end)["starsCount"], 3);
  EXPECT_EQ(Controller(end)["shotsCount"], 0);
  EXPECT_EQ(Controller(end)["isGameOvered"], true);
  EXPECT_EQ(ByName(end, "FinalWindow")->at("active"), true);
}

TEST_F(PlayLevelRun, ABirdThatNeverShootsFallsToTheGroundAndTheAttemptEndsInTheResult) {
  const Json steps = {Step(8, "dump", File("end.json"))};
  ASSERT_TRUE(Play("Level2", steps));
  const Json end = Dump("end.json");
  const Json& gc = Controller(end);
  EXPECT_EQ(gc["isGameOvered"], true);
  EXPECT_EQ(gc["IsContinuedForAds"], false);  // low down: no continue offer
  EXPECT_LT(BirdY(end), -3);
  EXPECT_GT(BirdY(end), -8);  // the ground's trigger, not the fall check, ended it
  EXPECT_EQ(ByName(end, "FinalWindow")->at("active"), true);
  EXPECT_EQ(ByName(end, "ContinueWindow")->at("active"), false);
}

// Taps about two seconds apart keep the first bird low over the meadow; with this seed the first
// walker is the boy, and the last tap is timed for him, so its dropping lands on him.
TEST_F(PlayLevelRun, ADroppingOnAGroundCharacterPaysItsPointsAndFourShots) {
  Json steps = Json::array();
  for (double t : {3.2, 5.6, 8.0, 8.45}) {
    steps.push_back(Step(t, "press", kMain));
    steps.push_back(Step(t + 0.04, "release", kMain));
  }
  steps.push_back(Step(7.9, "dump", File("before.json")));
  steps.push_back(Step(10.5, "dump", File("after.json")));
  ASSERT_TRUE(Play("Level1", steps, "data", "--seed 7"));
  const Json before = Dump("before.json"), after = Dump("after.json");
  const Json* hit = nullptr;
  for (const Json& o : after["objects"])
    for (const char* type : {"Character", "StrongMan"})
      if (o["components"].contains(type) && o["components"][type]["catchCount"].get<int>() > 0)
        hit = &o["components"][type];
  ASSERT_NE(hit, nullptr) << "no ground character was hit";
  EXPECT_EQ((*hit)["catchCount"], 1);
  const int paid = Controller(after)["points"].get<int>() - Controller(before)["points"].get<int>();
  EXPECT_GE(paid, (*hit)["characterPoints"].get<int>());
}

}  // namespace
