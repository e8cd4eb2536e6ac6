// Routines: when each wait ends, stopping, ending with the component, and the clocks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"

using namespace eng;

namespace {

// Its routines push numbers into marks as they pass each wait, so a test can read off how far each
// one got and in what order.
class Stepper : public Component {
 public:
  std::vector<int> marks;
  Routine GameWait(double s) {
    marks.push_back(0);
    co_await WaitSeconds(s);
    marks.push_back(1);
  }
  Routine RealWait(double s) {
    co_await WaitRealSeconds(s);
    marks.push_back(2);
  }
  // Has no end of its own: one mark when started, then one for each frame that resumes it.
  Routine Forever() {
    for (int i = 0;; ++i) {
      marks.push_back(i);
      co_await WaitNextFrame();
    }
  }
  // The first mark is the number of physics steps done on waking, which shows whether the routine
  // resumed after the step or before it.
  Routine PhysicsThenEnd() {
    co_await WaitPhysicsStep();
    marks.push_back(static_cast<int>(world().time().physicsSteps));
    co_await WaitEndOfFrame();
    marks.push_back(-1);
  }
  // The condition reads through the pointer each time it is tested, so the flag must outlive the
  // wait.
  Routine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    marks.push_back(7);
  }
  Routine Throws() {
    co_await WaitNextFrame();
    throw std::runtime_error("boom");
  }
};

TEST(Routine, RunsToItsFirstWaitAtOnce) {
  World w;
  auto* s = w.CreateObject("A")->AddComponent<Stepper>();
  s->StartRoutine(s->GameWait(0.1));
  EXPECT_EQ(s->marks, std::vector<int>{0});
}

TEST(Routine, GameWaitsStandAtTimeScaleZeroWhileRealWaitsGoOn) {
  World w;
  auto* s = w.CreateObject("A")->AddComponent<Stepper>();
  s->StartRoutine(s->GameWait(0.1));
  s->StartRoutine(s->RealWait(0.1));
  w.time().timeScale = 0;
  // Ten frames of 1/60 s are about 0.17 s of real time, past the 0.1 s real wait, while the game
  // wait has had none.
  for (int i = 0; i < 10; ++i) w.Frame(1.0 / 60);
  EXPECT_EQ(s->marks, (std::vector<int>{0, 2}));
  w.time().timeScale = 1;
  for (int i = 0; i < 5; ++i) w.Frame(1.0 / 60);
  EXPECT_EQ(s->marks.size(), 2u);
  w.Frame(1.0 / 60);  // six frames of 1/60 s make 0.1 s
  EXPECT_EQ(s->marks, (std::vector<int>{0, 2, 1}));
}

TEST(Routine, PhysicsStepAndEndOfFrameWaits) {
  World w;
  auto* s = w.CreateObject("A")->AddComponent<Stepper>();
  s->StartRoutine(s->PhysicsThenEnd());
  w.time().timeScale = 0;
  // A frame's end goes by here too, but the routine is still at its first wait and cannot take it.
  w.Frame(0.02);
  EXPECT_TRUE(s->marks.empty());  // no step at time scale 0
  w.time().timeScale = 1;
  w.Frame(0.02);
  EXPECT_EQ(s->marks, (std::vector<int>{1, -1}));  // after the step, then at the frame's end
}

TEST(Routine, ConditionIsTestedOncePerFrame) {
  World w;
  bool flag = false;
  auto* s = w.CreateObject("A")->AddComponent<Stepper>();
  s->StartRoutine(s->Until(&flag));
  w.Frame(0.02);
  EXPECT_TRUE(s->marks.empty());
  flag = true;
  w.Frame(0.02);
  EXPECT_EQ(s->marks, std::vector<int>{7});
}

TEST(Routine, StopsByHandleWithItsComponentAndWhenItsObjectIsDeactivated) {
  World w;
  Object* o = w.CreateObject("A");
  auto* s = o->AddComponent<Stepper>();
  RoutineHandle h = s->StartRoutine(s->Forever());
  w.Frame(0.02);
  // One mark from the start and one from the frame.
  EXPECT_EQ(s->marks.size(), 2u);
  s->StopRoutine(h);
  w.Frame(0.02);
  EXPECT_EQ(s->marks.size(), 2u);
  EXPECT_FALSE(w.routines().IsRunning(h));

  s->StartRoutine(s->Forever());
  o->SetActive(false);
  // Deactivation ends the routine at once, with no frame needed.
  EXPECT_EQ(w.routines().count(), 0u);
  o->SetActive(true);

  s->StartRoutine(s->Forever());
  w.Destroy(o);
  w.Frame(0.02);  // the routine still runs in the frame of the removal request
  EXPECT_EQ(w.routines().count(), 0u);
  // One more frame after the component is gone, with no routine left to resume.
  w.Frame(0.02);
}

TEST(Routine, AnExceptionEndsOnlyThatRoutine) {
  World w;
  auto* s = w.CreateObject("A")->AddComponent<Stepper>();
  s->StartRoutine(s->Throws());
  s->StartRoutine(s->Forever());
  // Throws leaves its wait in this frame and ends with the exception; the next frame still has
  // Forever to run.
  w.Frame(0.02);
  w.Frame(0.02);
  EXPECT_EQ(w.routines().count(), 1u);
}

}  // namespace
