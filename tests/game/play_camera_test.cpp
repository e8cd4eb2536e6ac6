// The level camera's chase and view size, and the slow-down near the ground at the start.
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/tween_system.h"
#include "game/play/tutorial_bird.h"
#include "tests/game/play_test_level.h"

namespace {

using play_test::kStep;
using play_test::Level;

struct SizeCase {
  int bird;
  float height;
  float size;
  float expected;  // after one frame of 0.02 s
};

class PlayCameraSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PlayCameraSize, SettlesBetween18And18Point2BelowHeight120AndWidensTo23Above) {
  const SizeCase c = GetParam();
  Level level;
  level.birdIndex = c.bird;
  level.Open();  // the bird hangs where it is put until the count-down ends
  level.PlaceBird(c.height);
  level.camera->orthographicSize = c.size;
  level.world.Frame(kStep);
  EXPECT_NEAR(level.camera->orthographicSize, c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    HeightsAndSizes, PlayCameraSize,
    ::testing::Values(SizeCase{0, 50, 17.9f, 17.94f}, SizeCase{0, 50, 18.1f, 18.1f},
                      SizeCase{0, 50, 18.3f, 18.26f}, SizeCase{0, 130, 22.9f, 22.94f},
                      SizeCase{0, 130, 23.1f, 23.1f}, SizeCase{0, 130, 17, 17.08f},
                      SizeCase{0, 120, 18.3f, 18.3f}, SizeCase{0, 0, 18, 17.9f},
                      SizeCase{2, 0, 18, 17.7f}, SizeCase{0, -4, 10, 9.9f},
                      SizeCase{0, -4, 9.95f, 9.95f}));

TEST(PlayCameraFollow, ChasesTheBirdAtFiveTimesTheSquareOfBirdPlusOne) {
  for (const auto& [birdIndex, rate] :
       {std::pair{0, 5.0f}, std::pair{1, 20.0f}, std::pair{2, 45.0f}}) {
    SCOPED_TRACE(birdIndex);
    Level level;
    level.birdIndex = birdIndex;
    level.Open();
    ASSERT_EQ(level.mainCamera->birdIndex, birdIndex + 1);
    // The bird starts on the start line, where every frame starts a 1 s tween home, and a
    // running one holds the camera: it follows once they are over.
    level.PlaceBird(0.001f);
    level.Run(1.1);
    ASSERT_NEAR(level.camera->transform().position().y, 0, 0.002);
    level.PlaceBird(30);
    level.world.Frame(kStep);
    EXPECT_NEAR(level.camera->transform().position().y, 30 * kStep * rate, 3e-3);
  }
}

TEST(PlayCameraFollow, AtOrBelowTheStartLineItGoesBackToItsStartHeight) {
  Level level;
  level.Open();
  level.PlaceBird(0.001f);  // above the line: no more tweens home
  level.Run(1.1);
  level.PlaceBird(40);
  level.Run(1);
  ASSERT_GT(level.camera->transform().position().y, 30);
  // Each frame's new tween home takes over from the last: the camera closes in steadily.
  // The bird is held on the line (exactly 0 counts as on it) through and past "GO!".
  for (int frame = 0; frame < 200; ++frame) {
    level.PlaceBird(0);
    level.world.Frame(kStep);
  }
  EXPECT_NEAR(level.camera->transform().position().y, 0, 0.05);
  EXPECT_EQ(level.camera->transform().position().z, -10);
}

TEST(PlayCameraFollow, HeldOnTheLineAtTimeScaleZeroKeepsOneGlideHome) {
  // After an attempt the time scale stays 0 while the bird lies below the line: the glides home
  // never end, and a new one each frame must not pile up (10 minutes at 60 Hz).
  Level level;
  level.Open();
  level.PlaceBird(-1);
  level.world.time().timeScale = 0;
  for (int frame = 0; frame < 36000; ++frame) level.world.Frame(1.0 / 60);
  auto* tweens = level.world.subsystem<eng::TweenSystem>();
  ASSERT_NE(tweens, nullptr);
  EXPECT_LE(tweens->activeCount(), 1u);
}

TEST(PlayCameraFollow, NothingWithoutABird) {
  Level level;
  level.Open();
  level.mainCamera->birdTransform = nullptr;
  level.camera->orthographicSize = 17;
  level.PlaceBird(50);
  level.Run(0.2);
  EXPECT_EQ(level.camera->orthographicSize, 17);
  EXPECT_EQ(level.camera->transform().position().y, 0);
}

// --- Slow-down near the ground --------------------------------------------------------------

struct SlowCase {
  float height;
  float tutorialTime;
  float expected;  // time scale after one frame of 0.02 s at scale 1
};

class PlayTutorial : public ::testing::TestWithParam<SlowCase> {};

TEST_P(PlayTutorial, TimeScaleByHeightAndTimeLeft) {
  const SlowCase c = GetParam();
  Level level;
  level.Open();
  auto* tutorial = level.birdObject->AddComponent<skybird::TutorialBird>();
  tutorial->tutorialTime = c.tutorialTime;
  level.PlaceBird(c.height);
  level.world.time().timeScale = 1;
  level.world.Frame(kStep);
  EXPECT_NEAR(level.world.time().timeScale, c.expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    HeightsAndTimes, PlayTutorial,
    ::testing::Values(SlowCase{1, 20, 1 - 19.98f * 0.01f}, SlowCase{-1, 20, 1 - 19.98f * 0.025f},
                      SlowCase{2, 20, 1}, SlowCase{1, 0.01f, 1 + 0.01f * 0.01f},
                      // 60 s would stop game time below the ground for good: the default is used.
                      SlowCase{-1, 60, 1 - 19.98f * 0.025f}));

TEST(PlayTutorialPause, APausedLevelKeepsTimeStopped) {
  Level level;
  level.Open();
  level.birdObject->AddComponent<skybird::TutorialBird>();
  level.PlaceBird(-1);
  level.gc->PauseGame();
  EXPECT_TRUE(level.pauseWindow->activeSelf());
  level.Run(0.2);
  EXPECT_EQ(level.world.time().timeScale, 0);
  level.gc->ResumeGame();
  EXPECT_FALSE(level.pauseWindow->activeSelf());
  level.world.Frame(kStep);
  EXPECT_GT(level.world.time().timeScale, 0.4f);
  EXPECT_LT(level.world.time().timeScale, 0.6f);
}

}  // namespace
