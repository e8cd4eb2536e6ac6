// The attempt recording: frames counted from the level's first frame, the level's own seed,
// input queued for later frames left out, and an attempt too long to carry its proof.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/services/attempt_log.h"

namespace skybird {
namespace {

using Json = nlohmann::json;

class AttemptLogTest : public ::testing::Test {
 protected:
  void SetUp() override { log.Reset(); }
  /// Runs frames FROM to TO (exclusive) of the driver's count with DT.
  void Frames(long long from, long long to, double dt = 1.0 / 60) {
    for (long long f = from; f < to; ++f) {
      log.Frame(f, dt);
      log.FrameDone();
    }
  }
  AttemptLog& log = AttemptLog::Shared();
  eng::World world;
};

TEST_F(AttemptLogTest, StepsCountFromTheLevelsFirstFrameAndEndAtTheFrameThatRan) {
  world.random().Seed(5);
  Frames(0, 10);  // the start-up scene and the menu
  log.SceneLoading(world, "Level1");
  log.Begin({"", 1, 2, 3, 4});
  ASSERT_TRUE(log.recording());
  EXPECT_EQ(log.startFrame(), 10);
  log.Input(10, {{"do", "press"}, {"at", {1, 2}}});
  Frames(10, 13);
  log.Frame(13, 0.02);  // the frame time changes, and a record is banked inside this frame
  log.Input(14, {{"do", "release"}, {"at", {1, 2}}});  // queued for the next frame
  const Json rec = log.Recording(7);
  EXPECT_EQ(rec["scene"], "Level1");
  EXPECT_EQ(rec["bird"], 1);
  EXPECT_EQ(rec["upgrades"], (Json{{"bullets", 2}, {"power", 3}, {"hp", 4}}));
  EXPECT_EQ(rec["claimedHeightKm"], 7);
  EXPECT_EQ(rec["seed"], log.seed());
  // Within a frame, steps keep the order they came in (input queued before the frame began).
  const Json want = Json::parse(R"([
    {"frame": 0, "do": "press", "at": [1, 2]},
    {"frame": 0, "do": "dt", "dt": 0.016666666666666666},
    {"frame": 3, "do": "dt", "dt": 0.02},
    {"frame": 4, "do": "end"}])");
  EXPECT_EQ(rec["steps"], want) << rec["steps"].dump();
}

TEST_F(AttemptLogTest, EachSceneReseedsTheStreamAndAReplayTakesTheRecordedSeed) {
  world.random().Seed(5);
  log.SceneLoading(world, "Level1");
  const std::uint64_t seed = log.seed();
  const int first = world.random().Range(0, 1000000);
  // The same seed however many draws came before: the level's draws follow from it alone.
  eng::World other;
  other.random().Seed(99);
  for (int i = 0; i < 17; ++i) other.random().Range(0, 10);
  log.ReplayWith(seed, "Level1");
  log.SceneLoading(other, "Menu");  // another scene keeps drawing its own
  EXPECT_NE(log.seed(), seed);
  log.SceneLoading(other, "Level1");
  EXPECT_EQ(log.seed(), seed);
  EXPECT_EQ(other.random().Range(0, 1000000), first);
}

TEST_F(AttemptLogTest, AnAttemptTooLongToRecordCarriesNoProof) {
  log.SceneLoading(world, "Level1");
  log.Begin({"Level1", 0, 0, 0, 0});
  const long long first = *log.startFrame();
  for (std::size_t i = 0; i < AttemptLog::kMaxSteps; ++i)
    log.Input(first, {{"do", "key"}, {"key", "Space"}, {"down", i % 2 == 0}});
  EXPECT_TRUE(log.recording());
  log.Input(first, {{"do", "back"}});
  EXPECT_FALSE(log.recording());
  // The next level records again.
  log.SceneLoading(world, "Level2");
  log.Begin({"Level2", 0, 0, 0, 0});
  EXPECT_TRUE(log.recording());
  EXPECT_EQ(log.provenKm(), 0);
}

}  // namespace
}  // namespace skybird
