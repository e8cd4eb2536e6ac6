// The sky of the level scenes end to end through the skybird executable: a held press climbs
// past the placed helicopter and the comet, its droppings bring points from them, and the
// spawners fill their bands with flying things from the right edge.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class WorldLevelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("skybird_world_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  bool Play(const std::string& scene, const Json& steps, int seed) {
    std::ofstream(dir / "script.json") << steps.dump();
    const std::string cmd =
        std::string(SKYBIRD_BINARY) + " --headless --scene " + scene + " --seed " +
        std::to_string(seed) + " --data-dir '" + (dir / "data").string() + "' --script '" +
        (dir / "script.json").string() + "' --log '" + (dir / "log.txt").string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  Json Dump(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  static Json Step(double time, const std::string& what, const std::string& arg) {
    Json s = {{"time", time}, {"do", what}};
    s[what == "dump" ? "file" : "object"] = arg;
    return s;
  }
  static const Json* ByPath(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static int Count(const Json& dump, const std::string& part) {
    int n = 0;
    for (const Json& o : dump["objects"])
      n += o["path"].get<std::string>().find(part) != std::string::npos;
    return n;
  }

  fs::path dir;
};

TEST_F(WorldLevelRun, AHeldPressInLevelOneScoresOnTheHelicopterAndTheComet) {
  constexpr const char* kMain = "Main Camera/BirdController";
  Json steps = {Step(3.2, "press", kMain), Step(6.6, "dump", File("climb.json"))};
  // Every quarter second of the climb past the helicopter, to catch its pop-ups (1.5 s each).
  for (int i = 0; i < 32; ++i)
    steps.push_back(Step(4 + 0.25 * i, "dump", File("d" + std::to_string(i) + ".json")));
  steps.push_back(Step(24, "dump", File("end.json")));
  for (int seed : {1, 7}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_TRUE(Play("Level1", steps, seed));

    // Mid-climb: the spawners' things are on their way in from the right edge.
    const Json climb = Dump("climb.json");
    EXPECT_GT(Count(climb, "Bug(Clone)") + Count(climb, "Butterfly(Clone)") +
                  Count(climb, "Balloon(Clone)"),
              3);
    // The helicopter's points pop up at the helicopter itself; its third hit brings it down
    // (it is removed a moment after the crash).
    int popUps = 0;
    int heliHits = 0;
    for (int i = 0; i < 32; ++i) {
      const Json d = Dump("d" + std::to_string(i) + ".json");
      popUps += Count(d, "Helicopter/ScorePoints(Clone)");
      if (const Json* heli = ByPath(d, "Helicopter"))
        heliHits =
            std::max(heliHits, heli->at("components")["Helicopter"]["shitsCount"].get<int>());
    }
    EXPECT_GT(popUps, 0);
    EXPECT_GE(heliHits, 3);

    const Json end = Dump("end.json");
    const Json& gc = ByPath(end, "GameController")->at("components")["GameController"];
    EXPECT_EQ(gc["starsCount"], 3);  // still won by the first bird with a held press
    // Berries pay 1 point each and seed bags 2; everything above that came from the sky.
    const Json start = Dump("d0.json");
    const int fromPickups = Count(start, "Pickup") - Count(start, "PickupSeeds") -
                            (Count(end, "Pickup") - Count(end, "PickupSeeds")) +
                            2 * (Count(start, "PickupSeeds") - Count(end, "PickupSeeds"));
    EXPECT_GE(gc["points"].get<int>() - fromPickups, 5 + 10 + 25);
  }
}

}  // namespace
