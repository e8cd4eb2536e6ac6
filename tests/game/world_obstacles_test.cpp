// Sky obstacles: the bird's one-time ammunition penalty, the pay of a dropping's hit and the
// removal after it, the damage sequences of helicopters and planes, the plane's hull tilt,
// and travel that stops with game time while spins and rotors go on in real time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/play/shot_points.h"
#include "game/services/audio_manager.h"
#include "game/world/comet.h"
#include "game/world/flying.h"
#include "game/world/helicopter.h"
#include "game/world/plane_barrier.h"
#include "tests/game/world_test_env.h"

namespace skybird {
namespace {

using world_test::Level;

// Angle in degrees between two rotations (0 when they are the same).
float AngleBetween(const eng::Quat& a, const eng::Quat& b) {
  const float d = std::fabs(glm::dot(a, b));
  return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

TEST(ObstaclePenalty, TheBirdLosesPenaltyTimesOnePlusATenthOfItsShotsOnceAndTheCollidersGoOff) {
  struct Case {
    int shots;
    int left;
  };
  // Penalty 3: 0 to 9 shots lose 3 (never below 0), 10 to 19 lose 6, 25 lose 9.
  const Case cases[] = {{0, 0}, {9, 6}, {10, 4}, {19, 13}, {25, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("shots " + std::to_string(c.shots));
    Level level;
    Barrier* b = level.Make<Barrier>();
    eng::Object* part = level.env.world.CreateObject("Wing", &b->object());
    part->setTag("Fly");
    auto* partCollider = part->AddComponent<eng::BoxCollider2D>();
    level.Start(b);
    level.gc->shotsCount = c.shots;

    level.MoveOntoBird(b->object());
    EXPECT_EQ(level.gc->shotsCount, c.left);
    EXPECT_TRUE(b->isSubBullets);
    EXPECT_FALSE(b->object().GetComponent<eng::Collider>()->enabled());
    EXPECT_FALSE(partCollider->enabled());
    EXPECT_TRUE(level.gc->cameraRoutine);  // the shake's restore routine runs
    auto* popUp = b->object().GetComponentInChildren<ShotPoints>();
    ASSERT_NE(popUp, nullptr);  // the pop-up sits at the obstacle
    EXPECT_EQ(popUp->text->text, std::to_string(-3 * (c.shots / 10 + 1)));

    // Away and back: the colliders are off, and the handler itself charges once.
    level.MoveAway(b->object());
    level.MoveOntoBird(b->object());
    b->OnTriggerEnter(*level.bird->object().GetComponent<eng::Collider>());
    EXPECT_EQ(level.gc->shotsCount, c.left);
  }
}

// The touch that costs ammunition sounds one of the audio manager's collision clips; the
// touches after it, which cost nothing, are silent.
TEST(ObstaclePenalty, TheChargingTouchPlaysACollisionSoundAndLaterTouchesNone) {
  Level level;
  eng::Object* manager = level.env.Spawn("AudioManager");
  ASSERT_NE(manager, nullptr);
  auto* audio = manager->GetComponent<AudioManager>();
  ASSERT_TRUE(audio && audio->onCollisionAS && !audio->collisionsClips.empty());
  eng::AudioSource& sound = *audio->onCollisionAS;
  Barrier* b = level.Make<Barrier>();
  level.Start(b);
  level.gc->shotsCount = 12;
  ASSERT_FALSE(sound.isPlaying());

  level.MoveOntoBird(b->object());
  ASSERT_TRUE(b->isSubBullets);
  EXPECT_TRUE(sound.isPlaying());
  bool oneOfTheList = false;
  for (const auto& clip : audio->collisionsClips) oneOfTheList |= clip.get() == sound.clip.get();
  EXPECT_TRUE(oneOfTheList);

  sound.Stop();
  level.MoveAway(b->object());
  b->OnTriggerEnter(*level.bird->object().GetComponent<eng::Collider>());
  EXPECT_FALSE(sound.isPlaying());
}

TEST(ObstaclePenalty, OnlyTheBirdPaysItByName) {
  struct Case {
    const char* name;
    bool pays;
  };
  // Droppings and press areas touch obstacles too; only the object named "...Bird" pays.
  const Case cases[] = {{"Bird", true},
                        {"BlueBird", true},
                        {"Bullet(Clone)", false},
                        {"LeftClick", false},
                        {"Model0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    Barrier* b = level.Make<Barrier>();
    level.Start(b);
    level.gc->shotsCount = 12;
    eng::Object* other = level.env.world.CreateObject(c.name);
    other->transform().setPosition({50, 50, 0});
    auto* otherCollider = other->AddComponent<eng::BoxCollider2D>();
    b->OnTriggerEnter(*otherCollider);
    EXPECT_EQ(level.gc->shotsCount, c.pays ? 6 : 12);
    EXPECT_EQ(b->isSubBullets, c.pays);
  }
}

// The press area named "BirdController" holds the name marker, but it has no body of its own,
// and neither do placed obstacles (moved ones are kinematic): two such never touch.
TEST(ObstaclePenalty, APressAreaSweptByAMovingObstacleCostsNothing) {
  Level level;
  eng::Object* area = level.env.world.CreateObject("BirdController");
  area->setTag("Controller");
  area->transform().setPosition({0, 30, 0});
  area->AddComponent<eng::BoxCollider2D>()->setSize({40, 40});
  Barrier* b = level.Make<Barrier>("Swallow", {30, 30, 0});
  auto* body = b->object().AddComponent<eng::Rigidbody2D>();
  body->setBodyType(eng::Rigidbody2D::BodyType::Kinematic);
  level.Start(b);
  level.gc->shotsCount = 12;
  for (float x = 30; x > -30; x -= 0.5f) {
    b->object().transform().setPosition({x, 30, 0});
    level.Step();
  }
  EXPECT_EQ(level.gc->shotsCount, 12);
  EXPECT_FALSE(b->isSubBullets);
}

TEST(ObstaclePenalty, UnderAShieldTouchingTakesNothingAndTheObstacleStaysArmed) {
  Level level;
  Barrier* b = level.Make<Barrier>();
  level.Start(b);
  level.gc->shotsCount = 15;
  level.bird->isCollisionEnabled = false;
  level.MoveOntoBird(b->object());
  EXPECT_EQ(level.gc->shotsCount, 15);
  EXPECT_FALSE(b->isSubBullets);
  EXPECT_TRUE(b->object().GetComponent<eng::Collider>()->enabled());

  // The shield ends; the next touch of the same obstacle charges.
  level.bird->isCollisionEnabled = true;
  level.MoveAway(b->object());
  level.MoveOntoBird(b->object());
  EXPECT_EQ(level.gc->shotsCount, 9);
  EXPECT_TRUE(b->isSubBullets);
}

TEST(ObstacleHit, EveryHitPaysPointsAndShotsFiresShitAndPlaysTheSound) {
  Level level;
  Barrier* b = level.Make<Barrier>();
  eng::Animator* anim = level.AnimatorWith(b->object(), world_test::kReactions);
  auto* sound = b->object().AddComponent<eng::AudioSource>();
  std::string error;
  sound->clip = level.env.world.assets().Get<eng::AudioClip>("audio/obstacle_hit", error);
  ASSERT_TRUE(sound->clip) << error;
  b->points = 4;
  b->bullets = 2;
  level.Start(b);
  EXPECT_EQ(b->animator.get(), anim);
  EXPECT_EQ(b->CollectAS.get(), sound);
  level.gc->shotsCount = 5;
  const int pointsBefore = level.gc->points;
  for (int hit = 1; hit <= 3; ++hit) {
    b->Shit();
    EXPECT_EQ(level.gc->points, pointsBefore + 4 * hit);
    EXPECT_EQ(level.gc->shotsCount, 5 + 2 * hit);
  }
  EXPECT_TRUE(sound->isPlaying());
  level.env.Frames(1);
  EXPECT_EQ(anim->state(), "Hit");
}

// Content the check refuses still runs safely: a hit worth negative points takes nothing (the
// score is banked as coins at the end), and huge ones stop at the largest score.
TEST(ObstacleHit, NegativePointsCountNothingAndHugeOnesStopAtTheLargestScore) {
  Level level;
  Barrier* b = level.Make<Barrier>();
  b->points = -100;
  level.Start(b);
  level.gc->points = 250;
  eng::Log::Clear();
  b->Shit();
  EXPECT_EQ(level.gc->points, 250);
  EXPECT_EQ(world_test::Level::LogCount("-100 points"), 1);
  b->points = std::numeric_limits<int>::max();
  b->Shit();
  b->Shit();
  EXPECT_EQ(level.gc->points, std::numeric_limits<int>::max());
}

TEST(ObstacleHit, DestroyTimeBelowOneNeverRemovesAndOneRemovesASecondAfterTheHit) {
  struct Case {
    float destroyTime;
    bool removed;
  };
  const Case cases[] = {{0.5f, false}, {0.99f, false}, {1.0f, true}, {2.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("destroyTime " + std::to_string(c.destroyTime));
    Level level;
    Barrier* b = level.Make<Barrier>();
    b->destroyTime = c.destroyTime;
    level.Start(b);
    const eng::Handle<eng::Object> obstacle(&b->object());
    b->Shit();
    if (c.removed) {
      level.env.Run(c.destroyTime - 0.05);
      EXPECT_TRUE(obstacle.alive());
      level.env.Run(0.1);
      EXPECT_FALSE(obstacle.alive());
    } else {
      level.env.Run(4);
      EXPECT_TRUE(obstacle.alive());
    }
  }
}

// Hit by hit: the points so far, the shots paid, which damage effects are on, the crash.
struct DamageStep {
  int points;
  int shots;
  bool particle1;
  bool particle2;
  bool crashed;
};

template <class T>
void ExpectDamageSequence(const std::vector<DamageStep>& steps) {
  Level level;
  T* t = level.Make<T>();
  eng::Animator* anim = level.AnimatorWith(t->object(), world_test::kReactions);
  eng::Object* smoke1 = level.env.world.CreateObject("Smoke1", &t->object());
  eng::Object* smoke2 = level.env.world.CreateObject("Smoke2", &t->object());
  smoke1->SetActive(false);
  smoke2->SetActive(false);
  t->particle1 = smoke1;
  t->particle2 = smoke2;
  t->destroyTime = 0;  // kept, so every hit can be seen
  level.Start(t);
  level.gc->shotsCount = 10;
  const int pointsBefore = level.gc->points;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("hit " + std::to_string(i + 1));
    t->Shit();
    level.env.Frames(1);
    EXPECT_EQ(t->shitsCount, static_cast<int>(i + 1));
    EXPECT_EQ(level.gc->points - pointsBefore, steps[i].points);
    EXPECT_EQ(level.gc->shotsCount, 10 + steps[i].shots);
    EXPECT_EQ(smoke1->activeSelf(), steps[i].particle1);
    EXPECT_EQ(smoke2->activeSelf(), steps[i].particle2);
    EXPECT_EQ(anim->state(), steps[i].crashed ? "Crash" : "Fly");
  }
}

TEST(ObstacleDamage, AHelicopterPays5Then10ThenCrashesFor25AndFiveShotsThenNothing) {
  ExpectDamageSequence<Helicopter>({{5, 0, true, false, false},
                                    {15, 0, true, true, false},
                                    {40, 5, true, true, true},
                                    {40, 5, true, true, true}});
}

TEST(ObstacleDamage, APlanePays5ThenCrashesFor25AndFiveShotsThenNothing) {
  ExpectDamageSequence<PlaneBarrier>(
      {{5, 0, true, false, false}, {30, 5, true, true, true}, {30, 5, true, true, true}});
}

TEST(ObstacleDamage, TheFinalHitRemovesAHelicopterAndAPlaneAfterDestroyTime) {
  Level level;
  Helicopter* h = level.Make<Helicopter>("Helicopter");
  PlaneBarrier* p = level.Make<PlaneBarrier>("Plane");
  h->destroyTime = 1;
  p->destroyTime = 1;
  level.Start(h);
  level.Start(p);
  const eng::Handle<eng::Object> heli(&h->object()), plane(&p->object());
  h->Shit();
  h->Shit();
  p->Shit();
  level.env.Run(1.5);
  EXPECT_TRUE(heli.alive());  // two hits: still flying
  EXPECT_TRUE(plane.alive());
  h->Shit();
  p->Shit();
  level.env.Run(1.1);
  EXPECT_FALSE(heli.alive());
  EXPECT_FALSE(plane.alive());
}

TEST(PlaneTilt, TheHullTiltsByTheCurveDrawn) {
  // Curve index -> degrees about the hull's local x axis.
  const std::map<int, float> tilt = {{0, 0}, {1, -15}, {2, 15}, {3, 0}};
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed < 200 && seen.size() < tilt.size(); ++seed) {
    Level level;
    level.env.world.random().Seed(seed);
    PlaneBarrier* p = level.Make<PlaneBarrier>();
    p->traectories.assign(4, eng::AnimationCurve::Linear(0, 1, 1, 1));
    eng::Object* hull = level.env.world.CreateObject("Hull", &p->object());
    p->body = hull;
    level.Start(p);
    SCOPED_TRACE("curve " + std::to_string(p->selectedCurveIndex));
    ASSERT_TRUE(tilt.count(p->selectedCurveIndex));
    seen.insert(p->selectedCurveIndex);
    const eng::Quat expected = eng::QuatFromEulerDegrees({tilt.at(p->selectedCurveIndex), 0, 0});
    EXPECT_LT(AngleBetween(hull->transform().localRotation(), expected), 0.01f);
  }
  EXPECT_EQ(seen.size(), tilt.size());
}

// Frames of 1/144 s: not a multiple of the physics step, and not the 60 Hz the spins were
// tuned for. Travel counts game time; the spin and the rotors count real time.
TEST(ObstacleMotion, AtTimeScaleZeroTravelStopsWhileSpinAndRotorsGoOn) {
  constexpr double kDt = 1.0 / 144;
  Level level;
  Flying* f = level.Make<Flying>("Swallow", {40, 12, 0});
  f->speed = 0.2f;
  f->rotationMin = 3;  // [3, 4): 3 degrees per 60 Hz frame
  f->rotationMax = 4;
  Helicopter* h = level.Make<Helicopter>("Helicopter", {-20, 20, 0});
  eng::Object* rotor = level.env.world.CreateObject("Rotor", &h->object());
  h->Rotor = rotor;
  level.Start(f);
  level.Start(h);
  ASSERT_EQ(f->rotation, 3);
  const eng::Quat spin0 = f->object().transform().localRotation();
  const eng::Quat rotor0 = rotor->transform().localRotation();
  const float x0 = f->object().transform().position().x;

  // A sixth of a second at full speed: 50 x 1 x 0.2 x 1/6 units, 10 frames' worth of spin.
  level.env.Frames(24, kDt);
  const float x1 = f->object().transform().position().x;
  EXPECT_NEAR(x0 - x1, 50 * 0.2 / 6, 1e-3);
  EXPECT_NEAR(AngleBetween(f->object().transform().localRotation(), spin0), 30, 0.05f);
  EXPECT_NEAR(AngleBetween(rotor->transform().localRotation(), rotor0), 50, 0.05f);

  // Frozen for another sixth: no travel, 10 more frames' worth of spin and rotor.
  level.env.world.time().timeScale = 0;
  level.env.Frames(24, kDt);
  EXPECT_EQ(f->object().transform().position().x, x1);
  EXPECT_NEAR(AngleBetween(f->object().transform().localRotation(), spin0), 60, 0.05f);
  EXPECT_NEAR(AngleBetween(rotor->transform().localRotation(), rotor0), 100, 0.05f);
}

TEST(ObstacleMotion, NoSpinWhenRotationMaxIsZeroWhateverTheOtherSettings) {
  Level level;
  Comet* c = level.Make<Comet>();
  c->rotationMin = -8;
  c->rotationMax = 0;
  c->isRotateY = true;
  level.Start(c);
  const eng::Quat before = c->object().transform().localRotation();
  level.env.Frames(30);
  EXPECT_EQ(c->object().transform().localRotation(), before);
}

TEST(ObstacleMotion, TheSpinTurnsTheChildAboutYAndZAtOneDrawPerAxis) {
  Level level;
  Barrier* b = level.Make<Barrier>();
  eng::Object* art = level.env.world.CreateObject("Art", &b->object());
  b->child = art;
  b->rotationMin = 2;
  b->rotationMax = 3;
  b->isRotateY = true;
  level.Start(b);
  ASSERT_EQ(b->rotation, 2);
  ASSERT_EQ(b->rotationY, 2);
  // The start frame lasted 1/64 s (60/64 of a 60 Hz frame), then five frames of 1/60 s.
  level.env.Frames(5, 1.0 / 60);
  eng::Quat expected = eng::QuatFromEulerDegrees(eng::Vec3(0, 2, 2) * (60.0f / 64));
  for (int i = 0; i < 5; ++i) expected = expected * eng::QuatFromEulerDegrees({0, 2, 2});
  EXPECT_LT(AngleBetween(art->transform().localRotation(), expected), 0.01f);
  EXPECT_EQ(b->object().transform().localRotation(), eng::Quat(1, 0, 0, 0));
}

TEST(FlyingPath, HeightFollowsTheCurveBetweenStartAndStartPlusTheAmplitude) {
  Level level;
  Flying* f = level.Make<Flying>("Balloon", {50, 20, 0});
  f->speed = 0.1f;
  f->maxHeightDelta = 5;
  // Value 1 at the right edge (start height) down to 0 at the left (the whole amplitude).
  f->traectories = {eng::AnimationCurve::Linear(0, 0, 1, 1)};
  level.Start(f);
  EXPECT_EQ(f->selectedCurveIndex, 0);
  EXPECT_FLOAT_EQ(f->startYposition, 20);
  EXPECT_GE(f->heightDelta, -5);
  EXPECT_LT(f->heightDelta, 5);
  for (int i = 0; i < 40; ++i) {
    level.env.Frames(8);
    const eng::Vec3 p = f->object().transform().position();
    const float e = (p.x + 50) / 100;
    EXPECT_NEAR(p.y, 20 + (1 - e) * static_cast<float>(f->heightDelta), 1e-4);
    EXPECT_EQ(p.z, 0);
  }
}

TEST(FlyingPath, WithoutCurvesItFliesStraightAtStartPlusTheAmplitude) {
  Level level;
  Flying* f = level.Make<Flying>("Bug", {10, 20, 0});
  f->speed = 0.1f;
  level.Start(f);
  EXPECT_EQ(f->selectedCurveIndex, 0);
  level.env.Frames(20);
  EXPECT_FLOAT_EQ(f->object().transform().position().y, 20.0f + f->heightDelta);
  EXPECT_LT(f->object().transform().position().x, 10);
}

TEST(FlyingPath, SpeedZeroStaysWhereItWasMade) {
  Level level;
  Flying* f = level.Make<Flying>("Kite", {12, 20, 0});
  f->traectories = {eng::AnimationCurve::Linear(0, 0, 1, 1)};
  level.Start(f);
  level.env.Frames(60);
  EXPECT_EQ(f->object().transform().position(), eng::Vec3(12, 20, 0));
}

TEST(FlyingPath, PastDestroyAtXItIsRemovedAtTheEndOfThatFrame) {
  Level level;
  Flying* f = level.Make<Flying>("Bug", {-56.9f, 20, 0});
  f->speed = 0.2f;
  level.Start(f);
  const eng::Handle<eng::Object> bug(&f->object());
  while (bug.alive() && bug->transform().position().x >= -57) level.env.Frames(1);
  ASSERT_TRUE(bug.alive());  // the frame that took it past -57 does not remove it yet
  level.env.Frames(1);
  EXPECT_FALSE(bug.alive());
}

TEST(FlyingPath, TravelGrowsWithTheGameSpeed) {
  Level level;
  Flying* f = level.Make<Flying>("Swift", {40, 10, 0});
  f->speed = 0.1f;
  level.Start(f);
  level.gc->speed = 2;
  const float x0 = f->object().transform().position().x;
  level.env.Run(0.5);
  EXPECT_NEAR(x0 - f->object().transform().position().x, 50 * 2 * 0.1 * 0.5, 1e-3);
}

}  // namespace
}  // namespace skybird
