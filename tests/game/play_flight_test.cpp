// Flight control in a running level: the count-down, auto-fire, gravity by height and bird,
// the height limit on presses, and the climb boost of the second press area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/play_test_level.h"

namespace {

using play_test::kStep;
using play_test::Level;

// --- Count-down -------------------------------------------------------------------------------

TEST(PlayCountDown, LogsThreeTwoOneGoAtStepsOfPointEightSecondsAndOnlyThenKicks) {
  Level level;
  level.Open();
  const int startShots = level.gc->shotsCount;
  ASSERT_GT(startShots, 0);
  const float startY = level.birdObject->transform().position().y;

  // Game time at which each line first appeared.
  const std::vector<std::string> lines = {"3", "2", "1", "GO!"};
  std::vector<double> seen(lines.size(), -1);
  auto look = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (seen[i] < 0 && Level::LogCount(lines[i]) > 0) seen[i] = level.world.time().time;
  };
  look();
  bool pressedDuringCountDown = false;
  while (seen[3] < 0 && level.world.time().time < 5) {
    if (seen[1] >= 0 && !pressedDuringCountDown) {
      // A press between "2" and "GO!": hides the flame and nothing else.
      level.gc->Fire->transform().setLocalScale({1, 1, 1});
      level.PressMain();
      level.world.Frame(kStep);
      level.ReleaseMain();
      pressedDuringCountDown = true;
      EXPECT_EQ(level.gc->Fire->transform().localScale().x, 0);
      EXPECT_EQ(level.gc->shotsCount, startShots);
      EXPECT_EQ(level.Droppings(), 0);
      EXPECT_EQ(level.body->velocity().y, 0);
    } else {
      level.world.Frame(kStep);
    }
    look();
  }
  ASSERT_TRUE(pressedDuringCountDown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(Level::LogCount(lines[i]), 1);
    // "3" comes with the start; each later line 0.8 s of game time after the one before.
    EXPECT_NEAR(seen[i], seen[0] + 0.8 * static_cast<double>(i), kStep + 1e-6);
  }
  // The bird hung without gravity through it all.
  EXPECT_EQ(level.body->gravityScale(), 0);
  EXPECT_FLOAT_EQ(level.birdObject->transform().position().y, startY);
  EXPECT_TRUE(level.bc->isCanOpenFire);

  // The first press after "GO!" kicks, spends one unit and drops one dropping.
  level.PressMain();
  level.world.Frame(kStep);
  level.ReleaseMain();
  EXPECT_EQ(level.gc->shotsCount, startShots - 1);
  EXPECT_EQ(level.Droppings(), 1);
  EXPECT_GT(level.body->velocity().y, 0);
}

TEST(PlayCountDown, EmptyAmmunitionAtGoStillKicksOnceThenPressesDoNothing) {
  Level level;
  level.Open();
  level.gc->shotsCount = 0;  // as a bird that starts dry would
  level.PastCountDown();
  level.PressMain();
  level.world.Frame(kStep);
  level.ReleaseMain();
  EXPECT_EQ(level.gc->shotsCount, 0);
  EXPECT_EQ(level.Droppings(), 1);
  EXPECT_GT(level.body->velocity().y, 0);
  EXPECT_FALSE(level.bc->isCanOpenFire);

  level.PlaceBird(0);
  level.PressMain();
  level.world.Frame(kStep);
  level.ReleaseMain();
  EXPECT_EQ(level.Droppings(), 1);
  EXPECT_LE(level.body->velocity().y, 0);
}

// --- Auto-fire --------------------------------------------------------------------------------

struct AutoFireCase {
  int bird;
  int power;
  double frame;     // real seconds per frame
  float timeScale;  // set once "GO!" has passed, as the tutorial's slow-down does
};

class PlayAutoFire : public ::testing::TestWithParam<AutoFireCase> {};

// Stamps every shot with the physics step it came in: it steps after the bird controller, so a
// shot fired in a step is seen in that same step, however many steps a frame holds.
class ShotStamps : public eng::Component {
 public:
  void FixedUpdate() override {
    ++step;
    const int now = skybird::GameController::Instance()->shotsCount;
    for (int n = last - now; n > 0; --n) steps.push_back(step);
    last = now;
  }
  int last = 0;
  std::uint64_t step = 0;
  std::vector<std::uint64_t> steps;
};

// A held press fires again once more than 30 / (power + 10 x bird + 100) s of game time have
// passed since the last shot: at the first physics step past that interval, whatever the frame
// length and the time scale.
TEST_P(PlayAutoFire, HeldPressFiresAtTheFirstStepPastTheInterval) {
  const AutoFireCase c = GetParam();
  Level level;
  level.birdIndex = c.bird;
  level.Open();
  level.PastCountDown();
  level.gc->SetPower(c.power);
  ASSERT_EQ(level.gc->Power(), c.power);
  level.gc->AddBullets(1000);  // full
  level.world.time().timeScale = c.timeScale;
  auto* stamps = level.world.CreateObject("Stamps")->AddComponent<ShotStamps>();
  level.world.Frame(c.frame);  // its start
  stamps->last = level.gc->shotsCount;

  level.PressMain();  // the first shot of the hold
  while (stamps->step < 200) level.world.Frame(c.frame);
  level.ReleaseMain();
  ASSERT_GE(stamps->steps.size(), 5u);
  // The press shoots outside the steps and is seen at the next one; the auto-fired shots after
  // it come at the first step whose summed step time passes the interval. Where the interval
  // is a whole number of steps, float sums may pass it at that step or at the one after.
  const double steps = 30.0 / (c.power + c.bird * 10 + 100) / kStep;
  const auto fewest = static_cast<std::uint64_t>(std::ceil(steps - 1e-6));
  const auto most = static_cast<std::uint64_t>(std::floor(steps + 1e-6)) + 1;
  for (std::size_t i = 2; i < stamps->steps.size(); ++i) {
    SCOPED_TRACE(i);
    const std::uint64_t gap = stamps->steps[i] - stamps->steps[i - 1];
    EXPECT_GE(gap, fewest);
    EXPECT_LE(gap, most);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PowersBirdsAndClocks, PlayAutoFire,
    ::testing::Values(AutoFireCase{0, 30, kStep, 1}, AutoFireCase{0, 50, kStep, 1},
                      AutoFireCase{0, 200, kStep, 1}, AutoFireCase{1, 50, kStep, 1},
                      AutoFireCase{2, 70, kStep, 1},
                      // Frames that are not one physics step, and slowed game time.
                      AutoFireCase{0, 50, 1.0 / 60, 1}, AutoFireCase{0, 50, 0.05, 1},
                      AutoFireCase{1, 60, 0.03, 0.5f}, AutoFireCase{0, 50, 1.0 / 144, 0.3f}));

TEST(PlayAutoFireRelease, ReleaseStopsTheHold) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.PressMain();
  level.Run(0.5);
  level.ReleaseMain();
  level.world.Frame(kStep);
  const int left = level.gc->shotsCount;
  level.Run(1);
  EXPECT_EQ(level.gc->shotsCount, left);
  EXPECT_FALSE(level.bc->isPressed);
}

// --- Gravity ----------------------------------------------------------------------------------

struct GravityCase {
  int bird;
  float height;
  float expected;  // gravity scale of the body after one step at that height
};

class PlayGravity : public ::testing::TestWithParam<GravityCase> {};

TEST_P(PlayGravity, FollowsTheHeightFromTheBirdsOwnBase) {
  const GravityCase c = GetParam();
  Level level;
  level.birdIndex = c.bird;
  level.Open();
  level.PastCountDown();
  level.PlaceBird(c.height);
  level.world.Frame(kStep);
  EXPECT_NEAR(level.body->gravityScale(), c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(HeightsAndBirds, PlayGravity,
                         ::testing::Values(GravityCase{0, 0, 1}, GravityCase{1, 0, 2.75f},
                                           GravityCase{2, 0, 4.5f}, GravityCase{0, 200, 2},
                                           GravityCase{2, 200, 5.5f}, GravityCase{0, -10, 0.95f},
                                           GravityCase{1, 100, 3.25f}));

TEST(PlayGravityRules, BubbleFactorScalesItAndADryBirdKeepsItsLastGravity) {
  Level level;
  level.Open();
  level.PastCountDown();
  // A bubble divides the factor; the next recomputation (any ammunition change) takes it up.
  level.bc->gravityFactor = 1 / 1.3f;
  level.gc->AddBullets(1);
  level.PlaceBird(100);
  level.world.Frame(kStep);
  EXPECT_NEAR(level.body->gravityScale(), (100.0f + 200) / 200 / 1.3f, 1e-4);

  // Out of ammunition: shots are barred and gravity stays what it was.
  const float frozen = level.body->gravityScale();
  level.gc->AddBullets(-1000);
  ASSERT_FALSE(level.bc->isCanOpenFire);
  level.PlaceBird(300);
  level.world.Frame(kStep);
  EXPECT_EQ(level.body->gravityScale(), frozen);
}

TEST(PlayForce, GrowsWithPowerAndBirdAndKeepsTheBirdsShareUnderABubble) {
  struct Case {
    int bird;
    int power;
    float gravityFactor;
    float expected;
  };
  for (const Case c : {Case{0, 30, 1, 6600}, Case{1, 150, 1, 19000}, Case{2, 70, 1, 19800},
                       Case{1, 50, 1 / 1.3f, (50.0f / 150 + 1) * (4000 + 5500 / 1.3f) * 1.3f}}) {
    SCOPED_TRACE(c.bird * 1000 + c.power);
    Level level;
    level.birdIndex = c.bird;
    level.Open();
    level.bc->gravityFactor = c.gravityFactor;
    level.gc->SetPower(c.power);
    EXPECT_NEAR(level.bc->force, c.expected, c.expected * 1e-5);
    EXPECT_FLOAT_EQ(level.bc->gravityScale, c.gravityFactor);
  }
}

// --- Presses ----------------------------------------------------------------------------------

TEST(PlayPress, HeightLimitIgnoresPressesAboveTenOnly) {
  struct Case {
    bool limited;
    float height;
    bool fires;
  };
  for (const Case c : {Case{true, 10.5f, false}, Case{true, 10, true}, Case{false, 10.5f, true},
                       Case{true, -3, true}}) {
    SCOPED_TRACE(std::to_string(c.limited) + " at " + std::to_string(c.height));
    Level level;
    level.Open();
    level.PastCountDown();
    level.bc->isLimitedHeight = c.limited;
    const int before = level.gc->shotsCount;
    level.PlaceBird(c.height);
    level.PressMain();
    level.world.Frame(kStep);
    EXPECT_EQ(level.gc->shotsCount, before - (c.fires ? 1 : 0));
    EXPECT_EQ(level.bc->isPressed, c.fires);
    level.ReleaseMain();
  }
}

TEST(PlayPress, FireModeKicksWithoutSpendingEvenWhenDry) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.gc->AddBullets(-1000);
  level.bc->inCap = 1;
  level.PlaceBird(0);
  level.PressMain();
  level.world.Frame(kStep);
  EXPECT_EQ(level.gc->shotsCount, 0);
  EXPECT_EQ(level.Droppings(), 0);
  EXPECT_GT(level.body->velocity().y, 0);
  level.ReleaseMain();
}

TEST(PlayPress, ShotBelowMinusTenEndsTheAttempt) {
  Level level;
  level.Open();
  level.PastCountDown();
  level.PlaceBird(-10.5f);
  level.bc->Shot();
  EXPECT_TRUE(level.gc->isGameOvered);
  EXPECT_TRUE(level.finalWindow->activeSelf());
}

TEST(PlayHedgehop, HoldBoostsAtOnceThenEveryTenthOfASecondAndNotAboveOneHundred) {
  Level level;
  level.Open();
  // Works during the count-down: the bird has no gravity, so each boost adds its full kick.
  eng::Object* left = level.world.FindByPath("Main Camera/LeftClick");
  ASSERT_NE(left, nullptr);
  level.body->setLinearDrag(0);
  const float kick =
      (0 + 1) * level.bc->force / 8 * static_cast<float>(kStep) / play_test::kBirdMass;
  level.setup->PressObject(*left);
  level.world.Frame(kStep);
  const float afterFirst = level.body->velocity().y;
  EXPECT_NEAR(afterFirst, kick, kick * 0.05f);
  level.Run(0.52);
  level.setup->ReleaseObject(*left);
  level.world.Frame(kStep);
  // Boosts at 0, 0.1, ... 0.5 s: six in all; none after the release.
  const float v = level.body->velocity().y;
  EXPECT_NEAR(v, 6 * kick, 0.3f * kick);
  level.Run(0.5);
  EXPECT_FLOAT_EQ(level.body->velocity().y, v);

  // With the press areas (carried by the camera) above 100 nothing happens.
  level.body->setVelocity({0, 0});
  level.camera->transform().setPosition({0, 100.5f, -10});
  level.bc->Hedgehop();
  level.world.Frame(kStep);
  EXPECT_EQ(level.body->velocity().y, 0);
}

}  // namespace
