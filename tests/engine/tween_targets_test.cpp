// What tweens write and to whom: each kind's property, value tweens, snapping, targets that go,
// callbacks that start or remove things, and two tweens on one property.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"

using namespace eng;

namespace {

// Stands in for a game component that drives a label or a bar through a value tween.
class Gauge : public Component {
 public:
  float fill = 0;
  int shown = 0;
  std::vector<int> writes;
};

class TweenTargets : public ::testing::Test {
 protected:
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  TweenSystem& tweens() { return world.EnsureSubsystem<TweenSystem>(); }
  World world;
  Object* obj = world.CreateObject("Obj");
};

float ZDegrees(const Quat& q) {
  // Signed turn about z, for rotations that are pure z turns.
  return glm::degrees(2 * std::atan2(q.z, q.w));
}

TEST_F(TweenTargets, EachKindWritesItsOwnPropertyAndLeavesTheRest) {
  Object* parent = world.CreateObject("Parent");
  parent->transform().setLocalPosition({0, 5, 0});
  obj->SetParent(parent, false);
  obj->transform().setLocalPosition({2, 0, 1});
  obj->transform().setLocalScale({1, 2, 1});

  Tweens::MoveY(*obj, 9, 1);  // world y 5 -> 9
  Tweens::Scale(*obj, 3, 1);  // (1,2,1) -> (3,3,3)
  Frames(1);
  // Code moving x meanwhile is kept: a y tween reads the other axes at each step.
  obj->transform().setLocalPosition({7, obj->transform().localPosition().y, 1});
  Frames(1);

  const Vec3 world = obj->transform().position();
  EXPECT_FLOAT_EQ(world.y, 8);
  EXPECT_FLOAT_EQ(world.x, 7);
  EXPECT_FLOAT_EQ(world.z, 1);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 3);
  const Vec3 s = obj->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 2.5f);
  EXPECT_FLOAT_EQ(s.y, 2.75f);
  EXPECT_FLOAT_EQ(s.z, 2.5f);

  Frames(2);
  EXPECT_FLOAT_EQ(obj->transform().position().y, 9);
  EXPECT_EQ(obj->transform().localScale(), Vec3(3));
}

struct TurnCase {
  float from, to, half;  // z degrees; `half` is where the default ease stands at half time
};

float AngleGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360 - d);
}

TEST_F(TweenTargets, LocalRotateTurnsTheShortWayRound) {
  const TurnCase cases[] = {{0, 90, 67.5f}, {15, 345, 352.5f}, {170, -170, 185}, {-100, 100, 140}};
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Object* o = world.CreateObject("Turn");
    o->transform().setLocalEulerAngles({0, 0, c.from});
    Tweens::LocalRotate(*o, {0, 0, c.to}, 1);
    Frames(2);
    EXPECT_LT(AngleGap(o->transform().localEulerAngles().z, c.half), 1e-2f);
    Frames(2);
    EXPECT_LT(AngleGap(o->transform().localEulerAngles().z, c.to), 1e-3f);
  }
}

TEST_F(TweenTargets, LocalMoveGoesToTheLocalEndUnderAMovedParent) {
  Object* parent = world.CreateObject("Parent");
  parent->transform().setLocalPosition({10, 10, 0});
  obj->SetParent(parent, false);
  Tweens::LocalMove(*obj, {4, -8, 0}, 1);
  Frames(2);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(3, -6, 0));
  Frames(2);
  EXPECT_EQ(obj->transform().position(), Vec3(14, 2, 0));
}

TEST_F(TweenTargets, SwingChainedFromOnCompleteTurnsTheShortWayThroughZero) {
  // The endless swing of the scenery: each swing starts the next one when it completes.
  std::function<void(float)> swing = [&](float to) {
    Tweens::LocalRotate(*obj, {0, 0, to}, 1).OnComplete([&, to] { swing(-to); });
  };
  swing(15);
  Frames(4);
  EXPECT_NEAR(ZDegrees(obj->transform().localRotation()), 15, 1e-3f);
  Frames(2);
  // Half way back from +15 to -15 (345) by the short arc: 15 - 30 * 0.75.
  EXPECT_NEAR(ZDegrees(obj->transform().localRotation()), -7.5f, 1e-3f);
  Frames(2);
  EXPECT_NEAR(ZDegrees(obj->transform().localRotation()), -15, 1e-3f);
  Frames(4);
  EXPECT_NEAR(ZDegrees(obj->transform().localRotation()), 15, 1e-3f);
}

struct SnapCase {
  const char* name;
  std::function<TweenHandle(Object&, bool)> start;
  std::function<Vec3(const Object&)> read;
};

TEST_F(TweenTargets, SnappingWritesOnlyWholeUnitsAndTheExactEnd) {
  const SnapCase cases[] = {
      {"MoveY", [](Object& o, bool snap) { return Tweens::MoveY(o, 90.4f, 0.3f, snap); },
       [](const Object& o) { return o.transform().position(); }},
      {"LocalMoveY", [](Object& o, bool snap) { return Tweens::LocalMoveY(o, 90, 0.3f, snap); },
       [](const Object& o) { return o.transform().localPosition(); }},
      {"LocalMove",
       [](Object& o, bool snap) {
         return Tweens::LocalMove(o, {-7, 90, 3}, 0.3f, snap);
       },
       [](const Object& o) { return o.transform().localPosition(); }},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool snap : {true, false}) {
      Object* o = world.CreateObject(c.name);
      o->transform().setLocalPosition({0, 0.5f, 0});  // a start off the grid
      c.start(*o, snap);
      bool offGrid = false;
      for (int i = 0; i < 20; ++i) {
        world.Frame(1.0 / 60);
        const Vec3 p = c.read(*o);
        for (int a = 0; a < 3; ++a) {
          if (snap) {
            EXPECT_EQ(p[a], std::round(p[a])) << "frame " << i << " axis " << a;
          }
          offGrid |= p[a] != std::round(p[a]);
        }
      }
      EXPECT_EQ(offGrid, !snap);
      if (snap) {
        EXPECT_EQ(c.read(*o).y, 90);
      }
    }
  }
}

struct IntCase {
  int from, to;
};

TEST_F(TweenTargets, IntTweenWritesTheRoundedEasedValueAtEveryStep) {
  for (const IntCase c : {IntCase{3, 10}, IntCase{250, 0}, IntCase{-4, 4}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    auto* g = world.CreateObject("Label")->AddComponent<Gauge>();
    g->shown = c.from;
    Tweens::ToInt(
        *g, [g] { return g->shown; },
        [g](int v) {
          g->shown = v;
          g->writes.push_back(v);
        },
        c.to, 1);
    g->shown = 12345;  // the start was read when the tween was made
    for (int i = 0; i < 8; ++i) world.Frame(0.125);
    ASSERT_EQ(g->writes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      const float e = Evaluate(kDefaultEase, (i + 1) * 0.125f);
      EXPECT_EQ(g->writes[i], std::lround(c.from + (c.to - c.from) * static_cast<double>(e)))
          << "step " << i;
    }
    EXPECT_EQ(g->writes.back(), c.to);
  }
}

TEST_F(TweenTargets, FloatTweenReadsThroughTheGetterAndWritesThroughTheSetter) {
  auto* g = obj->AddComponent<Gauge>();
  g->fill = 0.2f;
  Tweens::To(
      *g, [g] { return g->fill; }, [g](float v) { g->fill = v; }, 1.0f, 1);
  Frames(2);
  EXPECT_FLOAT_EQ(g->fill, 0.2f + 0.8f * 0.75f);
  Frames(2);
  EXPECT_FLOAT_EQ(g->fill, 1.0f);
}

TEST_F(TweenTargets, ValueTweenWithoutAGetterOrSetterStartsNothing) {
  TweenHandle h = tweens().To(
      nullptr, {}, [](float) {}, 1, 1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTargets, TweensEndSilentlyWhenTheirTargetOrOwnerGoes) {
  auto* g = world.CreateObject("Owner")->AddComponent<Gauge>();
  int completed = 0;
  int writesAfterRemoval = 0;
  bool removed = false;
  TweenHandle move = Tweens::LocalMoveY(*obj, 8, 1).OnComplete([&] { ++completed; });
  TweenHandle value = Tweens::ToInt(
                          *g, [] { return 0; },
                          [&](int) {
                            if (removed) ++writesAfterRemoval;
                          },
                          10, 1)
                          .OnComplete([&] { ++completed; });
  Frames(1);
  world.Destroy(obj);
  world.Destroy(g);
  Frames(1);  // removals happen at the end of this frame
  removed = true;
  Frames(6);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(writesAfterRemoval, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTargets, OnCompleteMayRemoveTheTargetAndStartNewTweens) {
  Object* next = world.CreateObject("Next");
  TweenHandle follow;
  bool callbackRan = false;
  int laterStepsAfterCallback = 0;
  Tweens::LocalMoveY(*obj, 2, 0.5f).OnComplete([&] {
    world.Destroy(obj);
    // One more tween on the object being removed, and one on another object.
    Tweens::Scale(*obj, 5, 1);
    follow = Tweens::LocalMoveY(*next, 4, 1);
    callbackRan = true;
  });
  // Made after the first, so it steps after the callback in the same pass.
  Tweens::To(
      *obj, [] { return 0.0f; }, [&](float) { laterStepsAfterCallback += callbackRan; }, 1, 3);
  Frames(2);
  ASSERT_TRUE(callbackRan);
  EXPECT_EQ(laterStepsAfterCallback, 1);
  // A tween started in a callback waits for the next frame.
  EXPECT_FLOAT_EQ(next->transform().localPosition().y, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(next->transform().localPosition().y, 3);
  EXPECT_EQ(laterStepsAfterCallback, 1);  // it went with its removed owner
  EXPECT_TRUE(follow.IsActive());
  EXPECT_EQ(tweens().activeCount(), 1u);
}

TEST_F(TweenTargets, TwoTweensOnOnePropertyBothRunAndTheLaterWritesLast) {
  int firstDone = 0;
  TweenHandle first = Tweens::LocalMoveY(*obj, 10, 1).OnComplete([&] { ++firstDone; });
  Frames(2);
  ASSERT_FLOAT_EQ(obj->transform().localPosition().y, 7.5f);
  TweenHandle second = Tweens::LocalMoveY(*obj, 0, 1);
  EXPECT_TRUE(first.IsActive());  // starting the second stopped nothing
  for (int i = 1; i <= 4; ++i) {
    Frames(1);
    const float e = Evaluate(kDefaultEase, i * 0.25f);
    EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 7.5f * (1 - e)) << "frame " << i;
  }
  EXPECT_EQ(firstDone, 1);  // the first ran to its end underneath
  EXPECT_FALSE(second.IsActive());
}

}  // namespace
