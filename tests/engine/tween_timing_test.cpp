// Tween clocks: the default ease, game and real time, loops, completion, zero length, kill.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"

using namespace eng;

namespace {

float LocalY(const Object* o) {
  return o->transform().localPosition().y;
}

class TweenTiming : public ::testing::Test {
 protected:
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  World world;
  Object* obj = world.CreateObject("Obj");
};

struct EaseCase {
  Ease ease;
  float half;  // eased progress at half time
};

TEST(Ease, EveryCurveRunsFromZeroToOneWithItsOwnMiddle) {
  const EaseCase cases[] = {{Ease::Linear, 0.5f},
                            {Ease::InQuad, 0.25f},
                            {Ease::OutQuad, 0.75f},
                            {Ease::InOutQuad, 0.5f},
                            {Ease::OutBack, 1.0876975f}};
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f);
    // Outside the clock's range the curve holds its ends instead of running off.
    EXPECT_FLOAT_EQ(Evaluate(c.ease, -1), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 2), 1);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTiming, DefaultEaseIsThreeQuartersOfTheWayAtHalfTimeFromTheValueAtCreation) {
  Tweens::LocalMoveY(*obj, 8, 1);
  // Moving the object after the tween was made does not change where the tween starts.
  obj->transform().setLocalPosition({0, 100, 0});
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 6);
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 8);
}

TEST_F(TweenTiming, SetEaseChangesTheCurve) {
  Tweens::LocalMoveY(*obj, 8, 1).SetEase(Ease::Linear);
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 4);
}

TEST_F(TweenTiming, GameTimeTweenStandsAtTimeScaleZeroWhileRealTimeOneGoesOn) {
  Object* other = world.CreateObject("Other");
  TweenHandle game = Tweens::LocalMoveY(*obj, 8, 1);
  Tweens::LocalMoveY(*other, 8, 1).SetRealTime();
  world.time().timeScale = 0;
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 0);
  EXPECT_FLOAT_EQ(LocalY(other), 6);

  // A stopped tween leaves its property alone, so code may move the object meanwhile.
  obj->transform().setLocalPosition({0, 3, 0});
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 3);
  EXPECT_TRUE(game.IsActive());

  world.time().timeScale = 1;
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 6);  // resumes at its own half time, from its own start
}

TEST_F(TweenTiming, LoopsRestartFromTheStartAndCompleteOnceAfterTheLast) {
  int completed = 0;
  TweenHandle h = Tweens::LocalMoveY(*obj, 4, 1).SetLoops(3).OnComplete([&] { ++completed; });
  Frames(4, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 0);  // the end of a loop is the start of the next
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 3);
  Frames(5, 0.25);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(h.IsActive());
  Frames(1, 0.25);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(LocalY(obj), 4);
  EXPECT_FALSE(h.IsActive());
  Frames(8, 0.25);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTiming, OneLongFrameCarriesItsLeftoverIntoTheNextLoop) {
  int completed = 0;
  Tweens::LocalMoveY(*obj, 4, 1).SetLoops(3).SetRealTime().OnComplete([&] { ++completed; });
  world.Frame(2.5);  // real time is not capped like game time
  EXPECT_FLOAT_EQ(LocalY(obj), 3);
  EXPECT_EQ(completed, 0);
  world.Frame(0.75);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(LocalY(obj), 4);
}

TEST_F(TweenTiming, EndlessLoopsNeverComplete) {
  bool completed = false;
  TweenHandle h =
      Tweens::LocalMoveY(*obj, 4, 0.5f).SetLoops(-1).OnComplete([&] { completed = true; });
  Frames(100, 0.25);
  EXPECT_TRUE(h.IsActive());
  EXPECT_FALSE(completed);
}

TEST_F(TweenTiming, ZeroDurationJumpsToTheEndAtTheNextStepAndCompletes) {
  int completed = 0;
  Tweens::LocalMoveY(*obj, 4, 0).OnComplete([&] { ++completed; });
  EXPECT_FLOAT_EQ(LocalY(obj), 0);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 4);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTiming, NegativeDurationIsLoggedAndTreatedAsZero) {
  Log::Clear();
  int completed = 0;
  Tweens::LocalMoveY(*obj, 4, -1).OnComplete([&] { ++completed; });
  ASSERT_FALSE(Log::Lines().empty());
  EXPECT_NE(Log::Lines().back().find("tween"), std::string::npos);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 4);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTiming, KillStopsWhereItStandsWithoutTheCallback) {
  bool completed = false;
  TweenHandle h = Tweens::LocalMoveY(*obj, 8, 1).OnComplete([&] { completed = true; });
  Frames(2, 0.25);
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  Frames(4, 0.25);
  EXPECT_FLOAT_EQ(LocalY(obj), 6);
  EXPECT_FALSE(completed);
  EXPECT_EQ(world.EnsureSubsystem<TweenSystem>().activeCount(), 0u);
  // A dead handle takes every call without effect.
  h.Kill();
  h.SetLoops(3).SetRealTime().SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  Frames(2, 0.25);
  EXPECT_FALSE(completed);
}

TEST(TweenHandleLife, EmptyHandlesAndHandlesOutlivingTheirWorldAreHarmless) {
  TweenHandle empty;
  EXPECT_FALSE(empty.IsActive());
  empty.SetLoops(2).Kill();

  TweenHandle h;
  {
    auto world = std::make_unique<World>();
    h = Tweens::LocalMoveY(*world->CreateObject("A"), 1, 1);
    EXPECT_TRUE(h.IsActive());
  }
  EXPECT_FALSE(h.IsActive());
  h.SetLoops(2).OnComplete([] {}).Kill();
}

}  // namespace
