// The run's play clocks: game time follows the time scale, real time does not, both survive
// scene loads and neither drifts over a long run.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/timer.h"

namespace {

using skybird::Timer;

struct TimerWorld {
  TimerWorld() {
    // Two empty scenes to move between.
    world.SetSceneLoader({[](const std::string& s) { return s == "A" || s == "B"; },
                          [](eng::World& w, const std::string& s) {
                            w.CreateObject("in " + s);
                            return true;
                          }});
    world.LoadSceneNow("A");
    timer = world.CreateObject("Timer")->AddComponent<Timer>();
  }
  eng::World world;
  Timer* timer = nullptr;
};

TEST(Timer, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
  TimerWorld t;
  t.world.Frame(0.25);  // starts at 0, then counts the frame
  EXPECT_DOUBLE_EQ(t.timer->GameTime, 0.25);
  EXPECT_DOUBLE_EQ(t.timer->UnscaledGameTime, 0.25);

  t.world.time().timeScale = 0;  // pause, end of an attempt
  t.world.Frame(0.25);
  EXPECT_DOUBLE_EQ(t.timer->GameTime, 0.25);
  EXPECT_DOUBLE_EQ(t.timer->UnscaledGameTime, 0.5);

  t.world.time().timeScale = 0.5f;  // the tutorial slow-down
  t.world.Frame(0.25);
  EXPECT_DOUBLE_EQ(t.timer->GameTime, 0.375);
  EXPECT_DOUBLE_EQ(t.timer->UnscaledGameTime, 0.75);

  // A stall counts in full as real time; game time takes at most a third of a second.
  t.world.time().timeScale = 1;
  t.world.Frame(2.0);
  EXPECT_NEAR(t.timer->GameTime, 0.375 + 1.0 / 3, 1e-6);
  EXPECT_DOUBLE_EQ(t.timer->UnscaledGameTime, 2.75);
}

TEST(Timer, TheClocksRunOnAcrossSceneLoads) {
  TimerWorld t;
  t.world.Frame(0.25);
  t.world.LoadScene("B");
  t.world.Frame(0.25);
  ASSERT_EQ(t.world.activeSceneName(), "B");
  EXPECT_EQ(Timer::Instance(), t.timer);
  t.world.Frame(0.25);
  EXPECT_DOUBLE_EQ(t.timer->UnscaledGameTime, 0.75);
  EXPECT_DOUBLE_EQ(Timer::UnscaledNow(), 0.75);
  EXPECT_DOUBLE_EQ(Timer::GameNow(), 0.75);
}

TEST(Timer, ARunOfHoursDoesNotDrift) {
  TimerWorld t;
  // Two hours of 60 frames a second: a float sum of the frame times would be seconds off.
  const int frames = 2 * 3600 * 60;
  for (int i = 0; i < frames; ++i) t.world.Frame(1.0 / 60);
  EXPECT_NEAR(t.timer->UnscaledGameTime, 7200.0, 0.01);
  EXPECT_NEAR(t.timer->GameTime, 7200.0, 0.01);
}

TEST(Timer, AClockSetFromOutsideCountsOnFromThere) {
  TimerWorld t;
  t.world.Frame(0.1);
  // Scripts and tests put the clock just before a deadline (the advertisement cool-down).
  t.timer->UnscaledGameTime = 99.9f;
  t.world.Frame(0.1);
  EXPECT_NEAR(t.timer->UnscaledGameTime, 100.0, 1e-4);
  EXPECT_NEAR(t.timer->GameTime, 0.2, 1e-6);
}

TEST(Timer, WithoutATimerTheClocksReadZero) {
  eng::World world;
  EXPECT_EQ(Timer::Instance(), nullptr);
  EXPECT_EQ(Timer::UnscaledNow(), 0.0f);
  EXPECT_EQ(Timer::GameNow(), 0.0f);
}

}  // namespace
