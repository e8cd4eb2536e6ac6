// The balance bot (--bot, --bot-report) and the level picture (--preview), run as the balance
// runner and designers run them.
#include <fstream>

#include "tests/game/driver_test_env.h"

namespace {

// A small level: the usual camera, bird, HUD and three stars, plus what each case adds.
Json TestLevel(const Json& extra) {
  Json objects = Json::parse(R"([
    {"template": "LevelCamera", "name": "Main Camera",
     "overrides": {"": {"MainCamera": {"birdTransform": "Bird"}}}},
    {"template": "Bird", "name": "Bird", "position": [-10, 0, 0]},
    {"template": "Star", "name": "Star0", "position": [15, 10, 0], "scale": 3},
    {"template": "Star", "name": "Star1", "position": [15, 30, 0], "scale": 3},
    {"template": "Star", "name": "Star2", "position": [15, 45, 0], "scale": 3},
    {"name": "GameController", "components": [{"$type": "GameController",
      "canvasTemplate": "GameplayUI", "scoreGO": "ScorePoints", "shotGO": "ShotPoints",
      "birdsData": "birds", "bird": "Bird", "birdBody": "Bird", "Fire": "Bird/Fire",
      "characters": ["ground/Granny"], "freqChar": 100000}]}])");
  for (const Json& o : extra) objects.push_back(o);
  return Json{{"objects", objects}};
}

class BotTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    copy = dir / "content";
    fs::copy(content, copy, fs::copy_options::recursive);
  }
  void AddScene(const std::string& name, const Json& extra) {
    std::ofstream(copy / "scenes" / (name + ".json")) << TestLevel(extra).dump();
  }
  /// One attempt; its report.
  Json Play(const std::string& scene, int seed) {
    const fs::path report = dir / "report.json";
    fs::remove_all(dir / "data");
    const Outcome r = Skybird("--headless --bot --content " + Q(copy) + " --scene " + scene +
                              " --seed " + std::to_string(seed) + " --data-dir " + Q(dir / "data") +
                              " --bot-report " + Q(report));
    EXPECT_EQ(r.code, 0) << r.err;
    return fs::exists(report) ? ReadJson(report) : Json();
  }
  fs::path copy;
};

// Two storm clouds drift to and fro across the bird's column: holding the boost (or tapping at
// every top) flies into the first. The bot waits below each until it has passed.
TEST_F(BotTest, WaitsBelowDriftingHazardsAndWins) {
  AddScene("BotStorm", Json::parse(R"([
    {"template": "Storm", "name": "Storm0", "position": [-10, 22, 0]},
    {"template": "Storm", "name": "Storm1", "position": [-10, 36, 0], "scale": [-1, 1, 1]}])"));
  for (int seed : {1, 2}) {
    const Json r = Play("BotStorm", seed);
    ASSERT_TRUE(r.is_object()) << seed;
    EXPECT_TRUE(r["won"].get<bool>()) << r.dump();
    EXPECT_EQ(r["ended"], "result") << r.dump();
    EXPECT_EQ(r["stars"], 3);
    EXPECT_GT(r["maxHeight"].get<double>(), 45);
    EXPECT_GT(r["attemptSeconds"].get<double>(), 1);
    EXPECT_GT(r["taps"].get<int>(), 0);
    EXPECT_EQ(r["scene"], "BotStorm");
  }
}

// Two stars of three are a result, not a win: the third is out of the bird's reach, so the
// attempt ends with the result window and two stars.
TEST_F(BotTest, TwoStarsOfThreeAreReportedAsNoWin) {
  Json level = TestLevel(Json::array());
  for (Json& o : level["objects"])
    if (o.value("name", "") == "Star2") o["position"] = {15, 5000, 0};
  std::ofstream(copy / "scenes" / "BotTwoStars.json") << level.dump();
  const Json r = Play("BotTwoStars", 1);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["ended"], "result") << r.dump();
  EXPECT_EQ(r["stars"], 2) << r.dump();
  EXPECT_FALSE(r["won"].get<bool>()) << r.dump();
}

// A lid above and a flood rising from below: the attempt is lost high up, the continue offer
// comes, and the bot lets it run out, so the run ends with the result window.
TEST_F(BotTest, DeclinesTheContinueOfferSoALostAttemptEnds) {
  AddScene("BotTrap", Json::parse(R"([
    {"name": "Lid", "tag": "Hazard", "position": [-10, 30, 0],
     "components": [{"$type": "BoxCollider2D", "size": [200, 2]}]},
    {"name": "Flood", "tag": "Hazard", "position": [-10, -30, 0],
     "components": [{"$type": "Rigidbody2D", "bodyType": "Kinematic", "velocity": [0, 3]},
                    {"$type": "BoxCollider2D", "size": [200, 2]}]}])"));
  const Json r = Play("BotTrap", 1);
  ASSERT_TRUE(r.is_object());
  EXPECT_FALSE(r["won"].get<bool>()) << r.dump();
  EXPECT_EQ(r["ended"], "result") << r.dump();
  EXPECT_GT(r["maxHeight"].get<double>(), 5);
  EXPECT_LT(r["maxHeight"].get<double>(), 30);
}

TEST_F(BotTest, PreviewDrawsTheWholeColumn) {
  const fs::path png = dir / "level.png";
  const Outcome r =
      Skybird("--headless --scene Level1 --data-dir " + Q(dir / "data") + " --preview " + Q(png));
  ASSERT_EQ(r.code, 0) << r.err;
  // The PNG header's width and height (big-endian at bytes 16 and 20).
  std::ifstream in(png, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_TRUE(in) << "no picture";
  auto be = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  const int width = be(16), height = be(20);
  EXPECT_EQ(width, 1280);
  // From below the ground (about -10) to above the finish line: far taller than one screen.
  EXPECT_GT(height, 1280) << width << " x " << height;
}

// A level reaching far up (a band's top near the largest int, a thing placed at 1e38, one 10
// million units up) is drawn up to a bounded height at a scale still worth looking at, and a
// line says what stretched it; before, such a preview hung or failed in the PNG writer.
TEST_F(BotTest, APreviewOfAFarReachingLevelIsBoundedAndSaysWhy) {
  struct Case {
    const char* what;
    Json thing;
    const char* names;
  };
  const Case cases[] = {
      {"a band near 2^31",
       Json::parse(R"({"name": "HighBand", "components": [{"$type": "FlyingSpawner",
         "barierTemplates": ["world/Bug"], "minHeight": 20, "maxHeight": 2147483000}]})"),
       "the spawner 'HighBand', whose maxHeight is 2147483000"},
      {"a thing at 1e38",
       Json::parse(R"({"name": "Far", "position": [0, 1e38, 0],
         "components": [{"$type": "BoxCollider2D", "size": [2, 2]}]})"),
       "'Far', whose top is at"},
      {"a thing 10 million up",
       Json::parse(R"({"name": "High", "position": [0, 1e7, 0],
         "components": [{"$type": "BoxCollider2D", "size": [2, 2]}]})"),
       "'High', whose top is at 10000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddScene("FarUp", Json::array({c.thing}));
    const fs::path png = dir / "far.png";
    fs::remove(png);
    fs::remove_all(dir / "data");
    const Outcome r = Skybird("--headless --content " + Q(copy) + " --scene FarUp --data-dir " +
                              Q(dir / "data") + " --preview " + Q(png));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("are drawn (at most 4000 units)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(in) << "no picture";
    const int width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    const int height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    EXPECT_GE(width, 256);
    EXPECT_LE(height, 16000);
  }
}

TEST_F(BotTest, FlagsThatNeedAnotherAreRefused) {
  for (const std::string& args :
       {std::string("--bot-report ") + Q(dir / "r.json"), "--preview " + Q(dir / "p.png")}) {
    const Outcome r = Skybird("--headless " + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find("needs"), std::string::npos) << r.err;
  }
}

}  // namespace
