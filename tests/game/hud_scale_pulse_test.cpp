// The scale pulse: its step sizes, the one-shot, half and looping pulses, the restart of a
// pulse that has run out, and deactivation in mid-pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/world/tween_scale.h"

namespace skybird {
namespace {

constexpr double kDt = 1.0 / 100;

class ScalePulseTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Log::Clear(); }

  // A pulse from 1 to 2 (x only, so the mix reads straight off the x scale).
  TweenScale* Make(float speed, bool half = false, bool looping = false) {
    eng::Object* o = world.CreateObject("Count");
    o->SetActive(false);
    auto* t = o->AddComponent<TweenScale>();
    t->from = {1, 1, 1};
    t->to = {2, 1, 1};
    t->speed = speed;
    t->isPlayHalf = half;
    t->isLooping = looping;
    o->SetActive(true);
    return t;
  }
  float X(const TweenScale* t) const { return t->transform().localScale().x; }
  // The x scale after each frame, for `seconds` of game time.
  std::vector<float> Trace(const TweenScale* t, double seconds) {
    std::vector<float> xs;
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
      world.Frame(kDt);
      xs.push_back(X(t));
    }
    return xs;
  }
  static float Max(const std::vector<float>& v) { return *std::max_element(v.begin(), v.end()); }

  eng::World world;
};

TEST_F(ScalePulseTest, StepAndTimestepFollowTheSpeed) {
  struct Case {
    float speed, step, timestep;
  };
  for (const Case& c : {Case{0.5f, 0.2f, 0.05f}, Case{1, 0.1f, 0.1f}, Case{2, 0.05f, 0.2f}}) {
    TweenScale* t = Make(c.speed);
    EXPECT_FLOAT_EQ(t->step(), c.step) << "speed " << c.speed;
    EXPECT_FLOAT_EQ(t->timestep(), c.timestep) << "speed " << c.speed;
  }
}

TEST_F(ScalePulseTest, ZeroSpeedIsLoggedAndPulsesAtSpeedOne) {
  TweenScale* t = Make(0);
  EXPECT_FLOAT_EQ(t->step(), 0.1f);
  EXPECT_FLOAT_EQ(t->timestep(), 0.1f);
  const auto& log = eng::Log::Lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("warning: TweenScale") != std::string::npos &&
           l.find("speed") != std::string::npos;
  }));
  const std::vector<float> xs = Trace(t, 3);
  EXPECT_GT(Max(xs), 1.8f);  // a real pulse, not a flicker between the ends
  EXPECT_FLOAT_EQ(xs.back(), 1);
}

TEST_F(ScalePulseTest, OneShotPulseGrowsOnceShrinksOnceThenRestsAtFrom) {
  // speed 0.5: five steps of 0.05 s up, five down.
  TweenScale* t = Make(0.5f);
  world.Frame(kDt);
  EXPECT_FLOAT_EQ(X(t), 1) << "the start shows `from`";
  const std::vector<float> xs = Trace(t, 2);
  const auto peak = std::max_element(xs.begin(), xs.end());
  EXPECT_NEAR(*peak, 2, 0.21f);
  EXPECT_TRUE(std::is_sorted(xs.begin(), peak)) << "grows without a dip";
  EXPECT_TRUE(std::is_sorted(peak, xs.end(), std::greater<float>())) << "then only shrinks";
  // Half a second is two half pulses; from then on it stays at rest.
  for (std::size_t i = 60; i < xs.size(); ++i) ASSERT_FLOAT_EQ(xs[i], 1) << "frame " << i;
  EXPECT_TRUE(world.routines().IsRunning(t->tweenDO())) << "the routine steps on, showing `from`";
}

TEST_F(ScalePulseTest, HalfPulseEndsAtItsFirstTurnOneStepShortOfTo) {
  TweenScale* t = Make(0.5f, /*half=*/true);
  Trace(t, 1);
  EXPECT_NEAR(X(t), 1.8f, 1e-4f);  // mix at 1 - step
  EXPECT_FALSE(world.routines().IsRunning(t->tweenDO()));
}

TEST_F(ScalePulseTest, LoopingPulseGoesBackAndForthForEver) {
  TweenScale* t = Make(0.5f, false, /*looping=*/true);
  Trace(t, 5);
  const std::vector<float> xs = Trace(t, 1);  // two full pulses, long after the start
  EXPECT_NEAR(Max(xs), 2, 0.21f);
  EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 1, 0.21f);
  EXPECT_TRUE(world.routines().IsRunning(t->tweenDO()));
}

TEST_F(ScalePulseTest, RestartOfARunOutPulseClimbsFromTheFallenCounter) {
  TweenScale* t = Make(0.5f);
  Trace(t, 1);  // peak at 0.25 s; by 1 s the counter has fallen to about -2.8
  t->MakeTweenOnce();
  EXPECT_FLOAT_EQ(X(t), 1);
  const std::vector<float> xs = Trace(t, 2);
  // Some fifteen steps (0.7 s) show `from` while the counter climbs back above 0.
  for (std::size_t i = 0; i < 60; ++i) ASSERT_FLOAT_EQ(xs[i], 1) << "frame " << i;
  EXPECT_NEAR(Max(xs), 2, 0.21f) << "then a whole pulse follows";
}

TEST_F(ScalePulseTest, RestartInMidPulseShowsFromAndGrowsOnFromTheCounter) {
  TweenScale* t = Make(0.5f);
  Trace(t, 0.22);  // just past the peak: shows 1.8, the counter has fallen to 0.6
  ASSERT_NEAR(X(t), 1.8f, 1e-4f);
  t->MakeTweenOnce();
  EXPECT_FLOAT_EQ(X(t), 1);
  EXPECT_TRUE(t->isGrow);
  // The next steps show the counter's mix and climb from it (a fresh pulse would show 1.2).
  const std::vector<float> xs = Trace(t, 0.1);
  const auto next = std::find_if(xs.begin(), xs.end(), [](float x) { return x != 1; });
  ASSERT_NE(next, xs.end());
  EXPECT_NEAR(*next, 1.6f, 1e-4f);
  EXPECT_NEAR(xs.back(), 1.8f, 1e-4f);
}

TEST_F(ScalePulseTest, DeactivationKeepsTheScaleAndReactivationStartsAFreshPulse) {
  TweenScale* t = Make(0.5f);
  Trace(t, 0.12);
  const float held = X(t);
  ASSERT_GT(held, 1.2f);
  const eng::RoutineHandle first = t->tweenDO();
  t->object().SetActive(false);
  Trace(t, 0.5);
  EXPECT_FLOAT_EQ(X(t), held);
  EXPECT_FALSE(world.routines().IsRunning(first));

  t->object().SetActive(true);
  // Reset to `from`, and the new routine shows its first step at once: the counter is `step`.
  EXPECT_NEAR(X(t), 1.2f, 1e-5f);
  EXPECT_TRUE(world.routines().IsRunning(t->tweenDO()));
  EXPECT_NE(t->tweenDO(), first);
}

}  // namespace
// A relative pulse multiplies the scale its object was placed with: a star placed at 3 pulses
// between 3 and 3 x 1.4 (the mix turns back at 0.8, as a plain pulse does), and after a
// deactivation in mid-pulse it still rests at 3, not at the scale it was stopped at.
TEST_F(ScalePulseTest, RelativePulseMultipliesThePlacedScale) {
  eng::Object* o = world.CreateObject("Star");
  o->SetActive(false);
  o->transform().setLocalScale({3, 3, 1});
  auto* t = o->AddComponent<TweenScale>();
  t->from = {1, 1, 1};
  t->to = {1.5f, 1.5f, 1};
  t->speed = 0.5f;
  t->isLooping = true;
  t->isRelative = true;
  o->SetActive(true);
  const std::vector<float> xs = Trace(t, 1.0);
  EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 3.0f, 1e-4f);
  EXPECT_NEAR(Max(xs), 4.2f, 1e-4f);
  EXPECT_FLOAT_EQ(o->transform().localScale().z, 1);

  Trace(t, 0.12);
  ASSERT_GT(X(t), 3.2f);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_NEAR(X(t), 3.3f, 1e-4f);  // the first step of a fresh pulse around 3
}

}  // namespace skybird
