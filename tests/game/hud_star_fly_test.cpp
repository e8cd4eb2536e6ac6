// The star that comes to the bird: it waits until the bird has climbed past its start height,
// then rides at the bird's height and slides left faster the higher the bird is above it.
#include <gtest/gtest.h>

#include "game/world/star_fly.h"
#include "tests/game/hud_test_env.h"

namespace skybird {
namespace {

class StarFlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bird = env.MakeBird({0, 0, 0});
    env.MakeController(bird, /*withHud=*/false);
    env.Frames(1);
    star = env.Spawn("Star");
    ASSERT_NE(star, nullptr);
    star->transform().setPosition({6, 12.7f, 0});
    env.Frames(1);
  }
  void BirdAt(float y) {
    bird->object().GetComponent<eng::Rigidbody2D>()->MovePosition({0, y});
    bird->transform().setPosition({0, y, 0});
  }

  hud_test::Env env;
  Bird* bird = nullptr;
  eng::Object* star = nullptr;
};

TEST_F(StarFlyTest, WaitsWhileTheBirdIsAtOrBelowItsStartHeight) {
  auto* fly = star->GetComponent<StarFly>();
  EXPECT_EQ(fly->minHeiht, 12);
  EXPECT_EQ(fly->bird.get(), bird);
  for (float y : {0.0f, 11.9f, 12.0f}) {
    BirdAt(y);
    env.Run(0.25);
    EXPECT_EQ(star->transform().position(), eng::Vec3(6, 12.7f, 0)) << "bird at " << y;
  }
}

TEST_F(StarFlyTest, RidesAtTheBirdsHeightAndSlidesLeftWithTheClimb) {
  float x = 6;
  for (float y : {14.0f, 22.0f}) {
    BirdAt(y);
    env.Frames(1);
    const eng::Vec3 p = star->transform().position();
    const float dt = env.world.time().deltaTime;
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_NEAR(p.x, x - 5 * (y - 12) * dt, 1e-4f) << "bird at " << y;
    x = p.x;
  }
  env.world.time().timeScale = 0;
  env.Frames(5);
  EXPECT_FLOAT_EQ(star->transform().position().x, x) << "stands still while the game is paused";
}

// A fast bird far above the star's start: one frame's slide is many times the star's size. The
// star stops at the bird for that frame rather than jumping past it, then slides on.
TEST_F(StarFlyTest, AStepThatWouldJumpPastTheBirdStopsAtIt) {
  BirdAt(212);
  env.Frames(1);
  const float dt = env.world.time().deltaTime;
  ASSERT_GT(5 * 200 * dt, 6.0f) << "the fixture's step must reach past the bird";
  EXPECT_FLOAT_EQ(star->transform().position().x, 0);
  EXPECT_FLOAT_EQ(star->transform().position().y, 212);
  BirdAt(214);
  env.Frames(1);
  EXPECT_LT(star->transform().position().x, 0) << "once level with the bird it slides on";
}

}  // namespace
}  // namespace skybird
