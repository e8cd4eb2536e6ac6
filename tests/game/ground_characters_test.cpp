// Ground characters: what every dropping pays, the walk and its hold, the removal past the left
// edge, the thrown object and the deck, the strong man's throw thresholds and both endings of his
// boomerang, and the game controller's arrivals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/play/boomerang.h"
#include "game/play/strong_man.h"
#include "game/play/suzan_anima.h"
#include "game/play/throw_object.h"
#include "tests/game/ground_test_env.h"

namespace skybird {
namespace {

using ground_test::Level;

struct HitCase {
  int hits;
  friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.hits << " hits"; }
};
class CharacterHitTest : public ::testing::TestWithParam<HitCase> {};

// Every dropping pays the points; only the first pays four shots, plays the reaction and halves
// the speed.
TEST_P(CharacterHitTest, EveryHitPaysPointsAndOnlyTheFirstPaysFourShotsAndHalvesTheSpeed) {
  Level level;
  Character* granny = level.MakeCharacter("ground/Granny", 10);
  ASSERT_NE(granny, nullptr);
  const float speed = granny->speed;
  const int points = granny->characterPoints;
  ASSERT_GT(points, 0);
  for (int i = 0; i < GetParam().hits; ++i) {
    granny->HitBy(*level.Dropping());
    if (i == 0) {
      EXPECT_EQ(granny->animator->state(), "CatchYup");
      EXPECT_TRUE(granny->ReactionAS->isPlaying());
      granny->ReactionAS->Stop();
    } else {
      EXPECT_FALSE(granny->ReactionAS->isPlaying()) << "hit " << i + 1 << " sounds again";
    }
  }
  EXPECT_EQ(granny->catchCount, GetParam().hits);
  EXPECT_EQ(level.gc->points, GetParam().hits * points);
  EXPECT_EQ(level.gc->shotsCount, 14);
  EXPECT_FLOAT_EQ(granny->speed, speed / 2);
}

INSTANTIATE_TEST_SUITE_P(Hits, CharacterHitTest, ::testing::Values(HitCase{1}, HitCase{3}));

struct OrderCase {
  const char* name;
  bool characterFirst;
  bool circle;  // a circle in place of the template's capsule
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};
class DroppingContactTest : public ::testing::TestWithParam<OrderCase> {};

// A real dropping vanishes at its first hit, and that stops the contact reaching the side that has
// not heard of it yet. Which side the physics lists first depends on the shapes and on which was
// made first; the character must pay exactly once in every case.
TEST_P(DroppingContactTest, ARealDroppingPaysOnceWhicheverSideHearsFirst) {
  Level level;
  eng::Object* granny = nullptr;
  auto makeGranny = [&] {
    granny = level.Make("ground/Granny", 5);
    if (granny && GetParam().circle) {
      granny->GetComponent<eng::CapsuleCollider2D>()->SetEnabled(false);
      auto* circle = granny->AddComponent<eng::CircleCollider2D>();
      circle->setRadius(1.2f);
      circle->setOffset({0, 1.5f});
    }
  };
  if (GetParam().characterFirst) makeGranny();
  eng::Object* dropping = level.env.Spawn("Bullet");
  if (!GetParam().characterFirst) makeGranny();
  ASSERT_NE(granny, nullptr);
  ASSERT_NE(dropping, nullptr);
  dropping->transform().setPosition({5, -4, 0});
  dropping->GetComponent<eng::Rigidbody2D>()->setGravityScale(0);
  const eng::Handle<eng::Object> still(dropping);
  level.Steps(2);
  auto* c = granny->GetComponent<Character>();
  EXPECT_EQ(c->catchCount, 1);
  EXPECT_EQ(level.gc->points, c->characterPoints);
  EXPECT_EQ(level.gc->shotsCount, 14);
  EXPECT_FALSE(still.alive()) << "the dropping vanishes on the character";
}

INSTANTIATE_TEST_SUITE_P(Orders, DroppingContactTest,
                         ::testing::Values(OrderCase{"CapsuleMadeFirst", true, false},
                                           OrderCase{"CapsuleMadeAfter", false, false},
                                           OrderCase{"CircleMadeFirst", true, true},
                                           OrderCase{"CircleMadeAfter", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only droppings count: the bird, a pickup, a thrown ball or a boomerang passing through a
// character pay nothing and leave it walking at its speed; a body named as a dropping, made
// the same way in the same place, pays.
TEST(CharacterContactTest, CollidersThatAreNoDroppingsPayNothing) {
  struct Case {
    const char* name;
    bool pays;
  };
  for (const Case& k : {Case{"Bird", false}, Case{"Pickup(Clone)", false}, Case{"Ball", false},
                        Case{"Boomerang(Clone)", false}, Case{"Bullet(Clone)", true}}) {
    SCOPED_TRACE(k.name);
    Level level;
    eng::Object* granny = level.Make("ground/Granny", 5);
    ASSERT_NE(granny, nullptr);
    auto* c = granny->GetComponent<Character>();
    level.Steps(1);
    const float speed = c->speed;
    eng::Object* other = level.env.world.CreateObject(k.name);
    other->transform().setPosition({5, -4, 0});
    other->AddComponent<eng::Rigidbody2D>()->setGravityScale(0);
    other->AddComponent<eng::CircleCollider2D>()->setRadius(1);
    level.Steps(3);
    EXPECT_EQ(c->catchCount, k.pays ? 1 : 0);
    EXPECT_EQ(level.gc->points, k.pays ? c->characterPoints : 0);
    EXPECT_EQ(level.gc->shotsCount, k.pays ? 14 : 10);
    EXPECT_FLOAT_EQ(c->speed, k.pays ? speed / 2 : speed);
    EXPECT_EQ(c->ReactionAS && c->ReactionAS->isPlaying(), k.pays);
  }
}

TEST(CharacterWalkTest, WalksTwiceTheGameSpeedTimesItsSpeedPerPhysicsStep) {
  Level level;
  level.gc->speed = 1.5f;
  Character* granny = level.MakeCharacter("ground/Granny", 20);
  const float x = granny->transform().position().x;
  level.Steps(30);
  EXPECT_NEAR(granny->transform().position().x, x - 30 * 2 * 1.5f * granny->speed, 1e-3f);
  EXPECT_FLOAT_EQ(granny->transform().position().z, -1);
  // No step passes while game time stands, so the character stands too.
  level.env.world.time().timeScale = 0;
  const float held = granny->transform().position().x;
  level.env.Frames(20);
  EXPECT_EQ(granny->transform().position().x, held);
}

TEST(CharacterWalkTest, StopWalkHoldsItLeftOfTheEdgeAndItGoesASecondAfterItWalksOn) {
  Level level;
  Character* granny = level.MakeCharacter("ground/Granny", -30);
  const eng::Handle<eng::Object> alive(&granny->object());
  granny->StopWalk();
  granny->transform().setPosition({-36, -5.6f, -1});
  const float x = granny->transform().position().x;
  level.env.Run(3);
  ASSERT_TRUE(alive.alive()) << "a standing character is not removed";
  EXPECT_EQ(granny->transform().position().x, x);

  granny->StartWalk();
  EXPECT_EQ(granny->animator->state(), "Walk");
  level.env.Run(0.9);
  ASSERT_TRUE(alive.alive()) << "it keeps walking for the second before its removal";
  EXPECT_LT(granny->transform().position().x, x - 1);
  level.env.Run(0.2);
  EXPECT_FALSE(alive.alive());
}

TEST(CharacterActionTest, ActionShowsTheThrownObjectAndReplaysItsThrowEachTime) {
  Level level;
  Character* boy = level.MakeCharacter("ground/BallBoy", 20);
  ASSERT_NE(boy, nullptr);
  eng::Object* ball = boy->throwTemplate.object.get();
  ASSERT_NE(ball, nullptr);
  auto* thrown = ball->GetComponent<ThrowObject>();
  // The walk's event has tossed it once already; it hides itself when the toss is over.
  level.env.Run(1.2);
  EXPECT_FALSE(ball->activeSelf());
  boy->Action();
  EXPECT_TRUE(ball->activeSelf());
  ASSERT_TRUE(thrown->animator);
  EXPECT_EQ(thrown->animator->state(), "Throw");
  level.env.Frames(2);
  EXPECT_TRUE(ball->activeSelf()) << "a fresh toss, not the end of the last one";
  EXPECT_LT(thrown->animator->normalizedTime(), 0.1f);
}

TEST(CharacterActionTest, ActionWithoutAThrownObjectDoesNothing) {
  Level level;
  Character* granny = level.MakeCharacter("ground/Granny", 20);
  ASSERT_FALSE(granny->throwTemplate);
  granny->Action();
  EXPECT_EQ(granny->animator->state(), "Walk");
}

TEST(CharacterActionTest, TheSkaterStepsOntoHerDeckAfterHerStrides) {
  Level level;
  Character* girl = level.MakeCharacter("ground/Suzan", 20);
  eng::Object* deck = girl->object().GetComponent<SuzanAnima>()->deck.get();
  ASSERT_NE(deck, nullptr);
  EXPECT_FALSE(deck->activeSelf());
  level.env.Run(1.7);
  EXPECT_TRUE(deck->activeSelf());
  EXPECT_EQ(girl->animator->state(), "Ride");
}

// --- The strong man ----------------------------------------------------------------------------

struct ThrowCase {
  const char* name;
  float startX;
  float speedFactor;  // of his own speed once the throw is over
  bool callsBackAtOnce;
  friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }
};
class StrongManThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(StrongManThrowTest, ThrowsAtFourteenSlowsPastMinusThreeAndAHalfCallsBackAtMinusFive) {
  Level level;
  auto* man = level.MakeCharacter<StrongMan>("ground/StrongMan", GetParam().startX);
  ASSERT_NE(man, nullptr);
  const float speed = man->speed;
  // Walks to his place, then stands and strikes.
  while (man->isWalk) level.env.Frames(1);
  EXPECT_LE(man->transform().position().x, StrongMan::kThrowX);
  EXPECT_GT(man->transform().position().x, std::min(GetParam().startX, 14.0f) - 0.2f);
  EXPECT_EQ(man->animator->state(), "strike");
  EXPECT_EQ(level.Count("Boomerang(Clone)"), 0);
  level.env.Run(0.45);
  EXPECT_FALSE(man->isWalk) << "half a second of game time before the throw";
  level.env.Run(0.1);
  ASSERT_TRUE(man->boomerang);
  EXPECT_EQ(man->boomerang->strongMan.get(), man);
  EXPECT_TRUE(man->isWalk);
  EXPECT_EQ(man->animator->state(), "walk_NO_bum");
  EXPECT_FLOAT_EQ(man->speed, speed * GetParam().speedFactor);
  EXPECT_EQ(man->boomerang->animator->state() == "Fly Back", GetParam().callsBackAtOnce);
  if (!GetParam().callsBackAtOnce) {
    while (man->transform().position().x > StrongMan::kCallBackX) level.env.Frames(1);
    level.env.Frames(1);
    EXPECT_EQ(man->boomerang->animator->state(), "Fly Back");
  }
}

INSTANTIATE_TEST_SUITE_P(Places, StrongManThrowTest,
                         ::testing::Values(ThrowCase{"FromTheRight", 20, 0.7f, false},
                                           ThrowCase{"LeftOfFourteen", 8, 0.7f, false},
                                           ThrowCase{"LeftOfMinusThreeAndAHalf", -4, 0.35f, false},
                                           ThrowCase{"LeftOfMinusFive", -6, 0.35f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both endings: unhit he catches the boomerang, stands a second and walks on at twice the speed;
// hit, it knocks him down and he slides on at his speed. Either way droppings no longer reach him,
// and the boomerang's copy removes itself.
TEST(StrongManReturnTest, NeverHitHeCatchesItStandsASecondAndWalksOnTwiceAsFast) {
  Level level;
  auto* man = level.MakeCharacter<StrongMan>("ground/StrongMan", -6);
  while (!man->boomerang) level.env.Frames(1);
  const float speed = man->speed;
  while (man->collider->enabled()) level.env.Frames(1);
  EXPECT_EQ(man->animator->state(), "catch_bum");
  EXPECT_FALSE(man->isWalk);
  EXPECT_FLOAT_EQ(man->speed, 2 * speed);
  level.env.Run(0.5);
  EXPECT_EQ(level.Count("Boomerang(Clone)"), 0) << "the returned copy removes itself";
  level.env.Run(0.55);
  EXPECT_TRUE(man->isWalk);
  EXPECT_EQ(man->animator->state(), "Walk");
}

TEST(StrongManReturnTest, HitBeforeTheReturnTheBoomerangKnocksHimDownAndHeMovesOn) {
  Level level;
  auto* man = level.MakeCharacter<StrongMan>("ground/StrongMan", -6);
  while (!man->boomerang) level.env.Frames(1);
  man->HitBy(*level.Dropping());
  const float speed = man->speed;
  const float gameSpeed = level.gc->speed;  // raised by the hit's points
  while (man->collider->enabled()) level.env.Frames(1);
  EXPECT_EQ(man->animator->state(), "Fatal");
  EXPECT_TRUE(man->isWalk);
  const float x = man->transform().position().x;
  level.Steps(10);
  EXPECT_NEAR(man->transform().position().x, x - 10 * 2 * gameSpeed * speed, 1e-3f);
  EXPECT_FLOAT_EQ(man->speed, speed);
  level.env.Run(0.5);
  EXPECT_EQ(level.Count("Boomerang(Clone)"), 0);
  // Droppings no longer reach him through his collider.
  EXPECT_FALSE(man->collider->enabled());
}

// After the jolt of a hit he walks on with what he held: his boomerang before the throw (and
// throws it at his place as ever), an empty hand after it.
TEST(StrongManHitTest, AfterAHitHeWalksOnHoldingWhatHeHeld) {
  for (const bool thrown : {false, true}) {
    SCOPED_TRACE(thrown ? "hit after the throw" : "hit before the throw");
    Level level;
    auto* man = level.MakeCharacter<StrongMan>("ground/StrongMan", 30);
    ASSERT_NE(man, nullptr);
    eng::Object* rig = man->object().FindChild("Rig");
    eng::Object* arm = rig ? rig->FindChild("Arm") : nullptr;
    eng::Object* held = arm ? arm->FindChild("Held") : nullptr;
    ASSERT_NE(held, nullptr);
    if (thrown)
      while (!man->boomerang) level.env.Frames(1);
    man->HitBy(*level.Dropping());
    EXPECT_EQ(man->animator->state(), "CatchYup");
    level.env.Run(0.8);  // the jolt is over
    EXPECT_TRUE(man->isWalk);
    EXPECT_EQ(held->activeSelf(), !thrown);
    if (!thrown) {
      while (man->isWalk) level.env.Frames(1);  // at his place: the strike
      EXPECT_TRUE(held->activeSelf());
      while (!man->boomerang) level.env.Frames(1);
      level.env.Frames(1);
      EXPECT_FALSE(held->activeSelf()) << "thrown: his hand is empty";
    }
  }
}

// --- Arrivals ------------------------------------------------------------------------------------

TEST(CharacterArrivalTest, OneComesAtTheStartAndTheNextFreqCharPlusTwoStepsLater) {
  hud_test::Env env;
  Bird* bird = env.MakeBird({-10, 40, 0});
  GameController* gc = env.MakeController(bird, false);
  gc->characters = {env.Template("ground/Granny")};
  gc->freqChar = 40;
  env.Frames(1);
  auto grannies = [&env] {
    int n = 0;
    for (eng::Object* o : env.world.AllObjects()) n += o->name() == "Granny(Clone)";
    return n;
  };
  ASSERT_EQ(grannies(), 1);
  const auto start = env.world.time().physicsSteps;
  while (env.world.time().physicsSteps < start + 41) env.Frames(1);
  EXPECT_EQ(grannies(), 1);
  while (env.world.time().physicsSteps < start + 42) env.Frames(1);
  EXPECT_EQ(grannies(), 2);
  // The newest is made at the template's own place, off the right edge, and has taken one step.
  float newest = -100;
  for (eng::Object* o : env.world.AllObjects())
    if (o->name() == "Granny(Clone)") newest = std::max(newest, o->transform().position().x);
  EXPECT_GT(newest, 35.5f);
}

}  // namespace
}  // namespace skybird
