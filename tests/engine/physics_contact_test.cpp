// Trigger contacts as the game meets them: who is told, how often, and when a contact is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/engine/physics_test_scene.h"

using namespace eng;
using namespace physics_test;

namespace {

class PhysicsContactTest : public ::testing::Test, public Scene {};

// --- Who meets whom
// --------------------------------------------------------------------------------

struct PassCase {
  const char* name;
  BodyType gate;  // Static means a collider without a body of its own
  BodyType mover;
  int expected;  // contacts each side gets
  friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsPassThroughTest : public ::testing::TestWithParam<PassCase>, public Scene {};

TEST_P(PhysicsPassThroughTest, BothObjectsHearOfAPassOnce) {
  const PassCase& c = GetParam();
  Gate("Gate", {0, 0}, c.gate);
  Object* mover = Body("Mover", {-3, 0}, c.mover);
  Circle(mover, 0.25f);
  mover->GetComponent<Rigidbody2D>()->setVelocity({10, 0});
  Frames(60);  // 12 units: well through the gate and out again
  EXPECT_GT(XY(mover).x, 5.0f);
  EXPECT_EQ(Count("Mover<-Gate"), c.expected);
  EXPECT_EQ(Count("Gate<-Mover"), c.expected);
}

// Box2D makes contacts only when one side is dynamic; the game's movers are the bird and the
// droppings, both dynamic, and this pins the rule the content relies on.
INSTANTIATE_TEST_SUITE_P(
    Bodies, PhysicsPassThroughTest,
    ::testing::Values(
        PassCase{"DynamicThroughKinematic", BodyType::Kinematic, BodyType::Dynamic, 1},
        PassCase{"DynamicThroughBodyless", BodyType::Static, BodyType::Dynamic, 1},
        PassCase{"DynamicThroughDynamic", BodyType::Dynamic, BodyType::Dynamic, 1},
        PassCase{"KinematicThroughKinematic", BodyType::Kinematic, BodyType::Kinematic, 0},
        PassCase{"KinematicThroughBodyless", BodyType::Static, BodyType::Kinematic, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, ContactIsDeliveredToEveryEnabledComponentOnly) {
  Object* gate = Gate("Gate", {0, 0});
  auto* second = gate->AddComponent<Probe>();
  second->log = &hits;
  auto* off = gate->AddComponent<Probe>();
  off->log = &hits;
  off->SetEnabled(false);
  Ball("Ball", {0, 0});
  Frames(1);
  EXPECT_EQ(Count("Gate<-Ball"), 2);
  EXPECT_EQ(Count("Ball<-Gate"), 1);
}

TEST_F(PhysicsContactTest, RestingOverlapIsReportedOnceNotEveryStep) {
  Gate("Gate", {0, 0});
  Ball("Ball", {0.2f, 0});
  Frames(30);
  EXPECT_EQ(Count("Ball<-Gate"), 1);
  EXPECT_EQ(Count("Gate<-Ball"), 1);
}

TEST_F(PhysicsContactTest, ColliderOnAChildTellsTheChildAndTheBodyObject) {
  Object* bird = Body("Bird", {-4, 0});
  bird->GetComponent<Rigidbody2D>()->setVelocity({10, 0});
  Object* beak = Body("Beak", {-3, 0}, BodyType::Dynamic, false, bird);
  auto* beakCollider = Circle(beak, 0.2f);
  Gate("Gate", {0, 0});
  EXPECT_EQ(beakCollider->attachedRigidbody(), bird->GetComponent<Rigidbody2D>());

  // The beak rides one unit ahead of the bird: it reaches the gate (edge at -0.5) after about
  // 2.3 units of travel, when the bird itself is still far from it.
  Frames(10);
  EXPECT_EQ(Count("Beak<-Gate"), 0);
  Frames(5);
  EXPECT_EQ(Count("Beak<-Gate"), 1);
  EXPECT_EQ(Count("Bird<-Gate"), 1);
  EXPECT_EQ(Count("Gate<-Beak"), 1);
  EXPECT_NEAR(XY(beak).x - XY(bird).x, 1.0f, 1e-4f);
}

// --- Switching off
// ---------------------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  void (*off)(Object& gate);
  friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsSwitchedOffTest : public ::testing::TestWithParam<SwitchCase>, public Scene {};

TEST_P(PhysicsSwitchedOffTest, SwitchedOffColliderGetsNoContact) {
  Object* gate = Gate("Gate", {0, 0});
  Object* ball = Ball("Ball", {-3, 0}, {10, 0});
  GetParam().off(*gate);
  Frames(60);
  EXPECT_GT(XY(ball).x, 5.0f);
  EXPECT_TRUE(hits.empty()) << hits.front();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsSwitchedOffTest,
    ::testing::Values(SwitchCase{"ColliderDisabled",
                                 [](Object& g) { g.GetComponent<Collider>()->SetEnabled(false); }},
                      SwitchCase{"ObjectInactive", [](Object& g) { g.SetActive(false); }},
                      SwitchCase{
                          "BodyDisabled",
                          [](Object& g) { g.GetComponent<Rigidbody2D>()->SetEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReactionCase {
  const char* name;
  // What the first handler to hear of the contact does, given its own object and the other.
  void (*react)(World& world, Object& self, Object& other);
  friend void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsFirstHandlerTest : public ::testing::TestWithParam<ReactionCase>, public Scene {};

// Whichever side Box2D lists first hears first; what it does must stop the other delivery.
TEST_P(PhysicsFirstHandlerTest, FirstHandlerCanStopTheSecondDelivery) {
  Object* gate = Gate("Gate", {0, 0});
  Object* ball = Ball("Ball", {0, 0});
  bool reacted = false;
  for (Object* o : {gate, ball}) {
    o->GetComponent<Probe>()->react = [&, o](Collider& other) {
      if (reacted) return;
      reacted = true;
      GetParam().react(world, *o, other.object());
    };
  }
  Frames(3);
  EXPECT_EQ(hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, PhysicsFirstHandlerTest,
    ::testing::Values(ReactionCase{"OtherColliderOff",
                                   [](World&, Object&, Object& other) {
                                     other.GetComponent<Collider>()->SetEnabled(false);
                                   }},
                      ReactionCase{"OwnColliderOff",
                                   [](World&, Object& self, Object&) {
                                     self.GetComponent<Collider>()->SetEnabled(false);
                                   }},
                      ReactionCase{"OtherObjectInactive",
                                   [](World&, Object&, Object& other) { other.SetActive(false); }},
                      ReactionCase{"OtherObjectRemoved",
                                   [](World& w, Object&, Object& other) { w.Destroy(&other); }},
                      ReactionCase{"OwnObjectRemoved",
                                   [](World& w, Object& self, Object&) { w.Destroy(&self); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, HandlerSwitchingOffItsColliderStopsLaterComponentsOfTheSameObject) {
  Object* gate = Gate("Gate", {0, 0});
  gate->GetComponent<Probe>()->react = [gate](Collider&) {
    gate->GetComponent<Collider>()->SetEnabled(false);
  };
  auto* later = gate->AddComponent<Probe>();
  later->log = &hits;
  Ball("Ball", {0, 0});
  Frames(1);
  EXPECT_EQ(Count("Gate<-Ball"), 1);
}

// A dropping vanishes at its first real hit: a second obstacle it touches in the same step must
// not hear of it.
TEST_F(PhysicsContactTest, ObjectRemovedByAHandlerHearsOfNoFurtherContact) {
  Object* drop = Ball("Bullet", {0, 0});
  drop->GetComponent<Probe>()->react = [&](Collider&) { world.Destroy(drop); };
  Gate("Left", {-0.3f, 0});
  Gate("Right", {0.3f, 0});
  Handle<Object> alive(drop);
  Frames(1);
  ASSERT_EQ(Count("Bullet<-Left") + Count("Bullet<-Right"), 1);
  // The obstacle it hit may have heard first; the other one never hears.
  const std::string missed = Count("Bullet<-Left") ? "Right<-Bullet" : "Left<-Bullet";
  EXPECT_EQ(Count(missed), 0);
  EXPECT_FALSE(alive.alive());
  Frames(2);  // its body went with it
  EXPECT_EQ(physics().bodyCount(), 2u);
}

TEST_F(PhysicsContactTest, ReenablingWhileOverlappingGivesANewContact) {
  Object* gate = Gate("Gate", {0, 0});
  Ball("Ball", {0, 0});
  Frames(2);
  ASSERT_EQ(Count("Gate<-Ball"), 1);
  auto* collider = gate->GetComponent<Collider>();
  collider->SetEnabled(false);
  Frames(2);
  collider->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(Count("Gate<-Ball"), 2);
  EXPECT_EQ(Count("Ball<-Gate"), 2);
  gate->SetActive(false);
  Frames(1);
  gate->SetActive(true);
  Frames(1);
  EXPECT_EQ(Count("Gate<-Ball"), 3);
}

// --- Moved by code
// ---------------------------------------------------------------------------------

TEST_F(PhysicsContactTest, TeleportedKinematicTriggerMeetsARestingBodyInTheSameStep) {
  Object* gate = Gate("Gate", {10, 0});
  Ball("Ball", {0, 0});
  Frames(30);  // the ball rests long enough for a sleeping body to have dozed off
  ASSERT_TRUE(hits.empty());
  gate->transform().setPosition({0, 0.4f, 3});
  Frames(1);
  EXPECT_EQ(Count("Gate<-Ball"), 1);
  EXPECT_EQ(Count("Ball<-Gate"), 1);
}

TEST_F(PhysicsContactTest, TurnByCodeIsPushedBeforeTheStep) {
  // A flat bar above the ball; stood on end about its centre it reaches down into the ball.
  Object* bar = Body("Bar", {0, 2}, BodyType::Kinematic);
  Box(bar, {4, 0.2f});
  Ball("Ball", {0, 0});
  Frames(2);
  ASSERT_TRUE(hits.empty());
  bar->transform().setEulerAngles({0, 0, 90});
  Frames(1);
  EXPECT_EQ(Count("Bar<-Ball"), 1);
}

TEST_F(PhysicsContactTest, ScaledUpColliderReachesABodyOnceAndGrowingOnDoesNotRepeat) {
  Object* gate = Gate("Gate", {0, 0});
  Ball("Ball", {1.2f, 0});
  Frames(2);
  ASSERT_TRUE(hits.empty());
  gate->transform().setLocalScale({2.5f, 2.5f, 1});  // half-width 1.25 now reaches the ball
  Frames(1);
  EXPECT_EQ(Count("Gate<-Ball"), 1);
  for (float s = 2.6f; s < 4; s += 0.1f) {
    gate->transform().setLocalScale({s, s, 1});
    Frames(1);
  }
  EXPECT_EQ(Count("Gate<-Ball"), 1);
}

// A dropping squashes and stretches by about 1% every step (its animation) while it falls; its
// outline follows, but the contacts it makes are those of a steady one: each target once, in
// the same step, whether the target is a trigger of its own or rides a body.
TEST_F(PhysicsContactTest, PulsingFallingBodyMeetsTriggersInTheStepsASteadyOneDoes) {
  struct Seen {
    int groundStep = -1, gateStep = -1, ground = 0, gate = 0;
  };
  auto fall = [](float speed, bool pulse) {
    Scene s;
    s.Box(s.Body("Ground", {0, 0}, BodyType::Static, false), {6, 0.5f});
    s.Gate("Gate", {0.7f, 3});
    // Start and speeds keep every step's place clear of where the pulse would tip it.
    Object* drop = s.Body("Bullet", {0, 6.03f});
    s.Circle(drop, 0.4f);
    drop->GetComponent<Rigidbody2D>()->setVelocity({0, -speed});
    Seen seen;
    for (int step = 1; XY(drop).y > -2; ++step) {
      if (pulse) {
        const float k = step % 2 ? 0.988f : 1.012f;
        drop->transform().setLocalScale({k, 2 - k, 1});
      }
      s.Frames(1);
      seen.ground = s.Count("Ground<-Bullet");
      seen.gate = s.Count("Gate<-Bullet");
      if (seen.ground && seen.groundStep < 0) seen.groundStep = step;
      if (seen.gate && seen.gateStep < 0) seen.gateStep = step;
    }
    return seen;
  };
  for (float speed : {3.0f, 12.5f, 30.0f}) {
    const Seen steady = fall(speed, false), pulsing = fall(speed, true);
    EXPECT_EQ(pulsing.ground, 1) << speed;
    EXPECT_EQ(pulsing.gate, 1) << speed;
    EXPECT_GT(steady.groundStep, 0) << speed;
    EXPECT_EQ(pulsing.groundStep, steady.groundStep) << speed;
    EXPECT_EQ(pulsing.gateStep, steady.gateStep) << speed;
  }
}

// --- Time and speed
// --------------------------------------------------------------------------------

TEST_F(PhysicsContactTest, NothingStepsOrTouchesWhileTimeStands) {
  Gate("Gate", {0, 0});
  Object* ball = Ball("Ball", {-3, 0}, {10, 0});
  world.time().timeScale = 0;
  const auto steps = world.time().physicsSteps;
  Frames(60);
  EXPECT_EQ(world.time().physicsSteps, steps);
  EXPECT_FLOAT_EQ(XY(ball).x, -3.0f);
  EXPECT_TRUE(hits.empty());
  world.time().timeScale = 1;
  Frames(60);
  EXPECT_EQ(Count("Ball<-Gate"), 1);
}

struct CrossingCase {
  float speed;  // units per second, downwards
  float phase;  // where within one step's travel the crossing starts
  friend void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.speed << " units/s, phase " << c.phase;
  }
};

class PhysicsFastCrossingTest : public ::testing::TestWithParam<CrossingCase>, public Scene {};

// Sensors are tested once per step with no sweep. A dropping (radius 0.1) through a trigger 0.5
// thick overlaps over 0.7 units of its path, so at up to 35 units/s (0.7 per 0.02 s step) some
// step always starts inside: exactly one contact, wherever the crossing falls between steps.
TEST_P(PhysicsFastCrossingTest, DroppingThroughAThinTriggerIsSeenExactlyOnce) {
  const CrossingCase& c = GetParam();
  Object* ground = Body("Ground", {0, 0}, BodyType::Kinematic);
  Box(ground, {6, 0.5f});
  const float start = 2 + c.phase * c.speed * static_cast<float>(kStep);
  Object* drop = Body("Bullet", {0, start});
  Circle(drop, 0.1f);
  drop->GetComponent<Rigidbody2D>()->setVelocity({0, -c.speed});
  Frames(static_cast<int>(8 / (c.speed * kStep)) + 2);
  EXPECT_LT(XY(drop).y, -2.0f);
  EXPECT_EQ(Count("Bullet<-Ground"), 1);
  EXPECT_EQ(Count("Ground<-Bullet"), 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsFastCrossingTest,
                         ::testing::Values(CrossingCase{5, 0}, CrossingCase{15, 0.37f},
                                           CrossingCase{30, 0}, CrossingCase{30, 0.13f},
                                           CrossingCase{30, 0.5f}, CrossingCase{30, 0.87f},
                                           CrossingCase{34, 0.61f}));

struct SweepCase {
  BodyType gate;   // Static means a collider without a body of its own
  float perFrame;  // units the code moves it each frame
  friend void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << (c.gate == BodyType::Static ? "bodyless" : "kinematic") << ", " << c.perFrame
        << " per frame";
  }
};

class PhysicsSweptByCodeTest : public ::testing::TestWithParam<SweepCase>, public Scene {};

// A trigger that code slides along, slowly or much further each step than the broad phase's
// padding, meets a resting body in the very frame its outline first overlaps the body's, and
// again on the way back: however the broad phase keeps its boxes, it never loses or delays a pair.
TEST_P(PhysicsSweptByCodeTest, MeetsARestingBodyInTheFrameTheyFirstOverlap) {
  const SweepCase& c = GetParam();
  Object* gate = Gate("Gate", {-6, 0}, c.gate);
  Ball("Ball", {0, 0});
  // The 1 x 1 gate, with the skin Box2D gives a box (0.01), overlaps the ball (radius 0.25)
  // while its centre is within 0.76 of it. Each way is placed so that its last move before
  // the overlap ends half a move short of that edge: a margin no rounding reaches.
  constexpr float kEdge = 0.76f;
  const float pf = c.perFrame;
  const int forward = static_cast<int>(std::ceil((6 - kEdge) / pf));
  float x = -kEdge - (static_cast<float>(forward) - 0.5f) * pf;
  const auto move = [&](float dx) {
    x += dx;
    gate->transform().setPosition({x, 0, 0});
    Frames(1);
  };
  move(0);
  for (int f = 1; f <= forward; ++f) {
    ASSERT_EQ(Count("Gate<-Ball"), 0) << "frame " << f;
    move(pf);
  }
  EXPECT_EQ(Count("Gate<-Ball"), 1);
  EXPECT_EQ(Count("Ball<-Gate"), 1);
  // On past the ball and out, then back until it overlaps again from the other side.
  while (x < 3) move(pf);
  const int back = static_cast<int>(std::ceil((x - kEdge) / pf));
  move(kEdge + (static_cast<float>(back) - 0.5f) * pf - x);
  for (int f = 1; f <= back; ++f) {
    ASSERT_EQ(Count("Gate<-Ball"), 1) << "frame " << f << " back";
    move(-pf);
  }
  EXPECT_EQ(Count("Gate<-Ball"), 2);
  EXPECT_EQ(Count("Ball<-Gate"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, PhysicsSweptByCodeTest,
    ::testing::Values(SweepCase{BodyType::Static, 0.03f}, SweepCase{BodyType::Static, 0.19f},
                      SweepCase{BodyType::Static, 0.45f}, SweepCase{BodyType::Static, 1.3f},
                      SweepCase{BodyType::Kinematic, 0.03f}, SweepCase{BodyType::Kinematic, 0.19f},
                      SweepCase{BodyType::Kinematic, 0.45f}, SweepCase{BodyType::Kinematic, 1.3f}));

}  // namespace
