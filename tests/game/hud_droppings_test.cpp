// Droppings and pickups: the dropping's push and gravity from the shot, its contact rules
// (passed, scored, vanished, splashed on the ground), its hit sound outliving it, and pickups
// paying points and ammunition to the bird only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider_2d.h"
#include "game/play/bird_controller.h"
#include "game/play/bullet.h"
#include "game/play/collecting_item.h"
#include "game/play/score_points.h"
#include "game/play/shot_points.h"
#include "game/services/audio_manager.h"
#include "game/world/barrier.h"
#include "tests/game/hud_test_env.h"

namespace skybird {
namespace {

// An obstacle's Barrier that counts the hits it is told of instead of paying for them.
class TestBarrier : public Barrier {
 public:
  int hits = 0;
  void Shit() override { ++hits; }
};
const eng::TypeRegistration<TestBarrier> kTestBarrier("TestBarrier", [](auto& t) {
  t.field("hits", &TestBarrier::hits);
  t.op("Shit", &TestBarrier::Shit);
});

class DroppingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.MakeCamera();
    bird = env.MakeBird({0, 20, 0});
    gc = env.MakeController(bird, /*withHud=*/false);
    eng::Object* area = env.world.CreateObject("BirdController");
    area->SetActive(false);
    bc = area->AddComponent<BirdController>();
    area->SetActive(true);
    env.Frames(1);
  }
  Bullet* Drop(eng::Vec3 at = {0, 0, 0}) {
    eng::Object* o = env.Spawn("Bullet");
    if (!o) return nullptr;
    o->transform().setPosition(at);
    return o->GetComponent<Bullet>();
  }
  // Returns the collider because that is what OnTriggerEnter takes. The tests call that method
  // themselves, so the far-away place keeps physics from reporting a contact of its own.
  eng::Collider* Thing(const std::string& name, const std::string& tag, bool barrier) {
    eng::Object* o = env.world.CreateObject(name);
    o->setTag(tag);
    o->transform().setPosition({30, 30, 0});  // out of the dropping's way
    if (barrier) o->AddComponent<TestBarrier>();
    return o->AddComponent<eng::BoxCollider2D>();
  }

  hud_test::Env env;
  Bird* bird = nullptr;
  GameController* gc = nullptr;
  BirdController* bc = nullptr;
};

TEST_F(DroppingTest, TakesTheShotsGravityAndAPushThatGrowsWithTheForce) {
  bc->gravityScale = 2.5f;
  bc->force = 5500;
  Bullet* b = Drop({0, 0, 0});
  ASSERT_NE(b, nullptr);
  // A frame lasts 1/64 s and a physics step 0.02 s, so a frame may pass without a step. The loop
  // ends at the first frame that takes one, and the count must then be exactly one higher, because
  // the velocities below are worked out for a single step.
  const auto steps = env.world.time().physicsSteps;
  while (env.world.time().physicsSteps == steps) env.Frames(1);
  ASSERT_EQ(env.world.time().physicsSteps, steps + 1);
  eng::Rigidbody2D* body = b->physicsBody.get();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->gravityScale(), 2.5f);
  // One step of a continuous force of (-200, -5500/10 - 100), with gravity and the body's drag.
  const float dt = eng::Time::kFixedDeltaTime, damp = 1 / (1 + dt * body->linearDrag());
  // Force over mass times 0.02 s: sideways -200 * 0.02 = -4 units of momentum, downwards (5500 /
  // 10 + 100) * 0.02 = 13. Gravity adds 9.81 * 2.5 * 0.02 = 0.49 to the falling speed whatever the
  // mass, and damp then scales the sum.
  EXPECT_NEAR(body->velocity().x, -200 / body->mass() * dt * damp, 0.02f);
  EXPECT_NEAR(body->velocity().y, (-650 / body->mass() - 9.81f * 2.5f) * dt * damp, 0.05f);
  EXPECT_EQ(b->SplashAS.get(), b->object().GetComponent<eng::AudioSource>());
}

TEST_F(DroppingTest, ContactRulesByNameAndTag) {
  // Told apart by two signs: a vanished dropping is pending removal, a splashed one stays but has
  // its collider off, and one that flies on shows neither.
  enum Outcome { FliesOn, Vanishes, Splashes };
  struct Case {
    const char* name;
    const char* tag;
    bool barrier;
    Outcome outcome;
    int scored;
  };
  // The first row and Walker have the same tag and no Barrier but end differently, so the name has
  // to decide there. The two Fly rows show that a missing Barrier changes the score and not the
  // vanishing.
  const Case cases[] = {
      {"Bullet(Clone)", "Untagged", false, FliesOn, 0},  // another dropping
      {"Bird", "Player", false, FliesOn, 0},
      {"Shield", "PlayerShield", false, FliesOn, 0},
      {"Press", "GameController", false, FliesOn, 0},
      {"Pickup", "CollectingItem", false, FliesOn, 0},
      {"Fly", "Fly", true, Vanishes, 1},
      {"Plane", "Heavy", true, Vanishes, 1},
      {"Helicopter", "HeavyFly", true, Vanishes, 1},
      {"Bonus", "FlyCollectingItem", true, FliesOn, 1},  // scored, then passed like a pickup
      {"Cloud", "Obstacle", false, Vanishes, 0},
      {"Walker", "Untagged", false, Vanishes, 0},
      {"Fly", "Fly", false, Vanishes, 0},  // a flyer without a Barrier: logged, nothing scored
      {"Ground", "ground", false, Splashes, 0},
      {"Sand", "groundBeach", false, Splashes, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.tag);
    Bullet* b = Drop();
    env.Frames(1);
    eng::Collider* other = Thing(c.name, c.tag, c.barrier);
    b->OnTriggerEnter(*other);
    auto* own = b->object().GetComponent<eng::Collider>();
    EXPECT_EQ(b->object().removalPending(), c.outcome == Vanishes);
    EXPECT_EQ(own->enabled(), c.outcome != Splashes);
    if (auto* barrier = other->object().GetComponent<TestBarrier>()) {
      EXPECT_EQ(barrier->hits, c.scored);
    }
    if (c.outcome == Splashes) {
      EXPECT_TRUE(b->SplashAS->isPlaying());
      EXPECT_EQ(b->physicsBody->gravityScale(), 0);
      EXPECT_EQ(b->physicsBody->velocity(), eng::Vec2(0, 0));
    }
    // A vanished dropping is already pending, so only the others are destroyed here. The frame
    // carries the removals out before the next row.
    env.world.Destroy(&other->object());
    if (!b->object().removalPending()) env.world.Destroy(&b->object());
    env.Frames(1);
  }
  const auto& log = eng::Log::Lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("warning: Bullet") != std::string::npos &&
           l.find("no Barrier") != std::string::npos;
  }));
}

TEST_F(DroppingTest, HitSoundIsHeardAfterTheDroppingIsGone) {
  Bullet* b = Drop();
  env.Frames(1);
  // Both handles are taken before the contact: after the next frame the dropping is gone and b
  // must not be used.
  eng::Handle<eng::Object> dropping(&b->object());
  eng::Handle<eng::AudioSource> hit = b->aimCollisionAudio;
  ASSERT_TRUE(hit);
  b->OnTriggerEnter(*Thing("Cloud", "Obstacle", false));
  env.Frames(1);
  EXPECT_FALSE(dropping.alive());
  ASSERT_TRUE(hit.alive());
  EXPECT_TRUE(hit->isPlaying());
  env.Run(1);
  EXPECT_FALSE(hit.alive()) << "the freed sound is removed once it has played";
}

TEST_F(DroppingTest, LandsOnTheGroundSplashesRestsAndGoesAfterPointEightSeconds) {
  eng::Object* ground = env.world.CreateObject("Ground");
  ground->setTag("ground");
  ground->transform().setPosition({0, -3, 0});
  // Centred at y -3 and 1 high, the box has its top at -2.5, the height the landing is checked
  // against. It reaches from x -20 to 20, which leaves room for the sideways push.
  ground->AddComponent<eng::BoxCollider2D>()->setSize({40, 1});
  Bullet* b = Drop({2, 0, 0});
  eng::Handle<eng::Object> dropping(&b->object());
  auto* own = b->object().GetComponent<eng::Collider>();
  // Landing is seen by the collider going off. The limit of 200 frames, about 3.1 s, ends the wait
  // if that never happens.
  for (int i = 0; i < 200 && own->enabled(); ++i) env.Frames(1);
  ASSERT_FALSE(own->enabled()) << "never landed";
  const eng::Vec3 landed = b->transform().position();
  EXPECT_NEAR(landed.y, -2.5f, 0.5f);
  EXPECT_TRUE(b->SplashAS->isPlaying());

  // 0.7 s is short of the 0.8 s the splash lasts and 0.7 + 0.15 = 0.85 s is past it, so the two
  // runs bracket the removal.
  env.Run(0.7);
  ASSERT_TRUE(dropping.alive());
  EXPECT_EQ(b->transform().position(), landed) << "rests where it landed";
  EXPECT_EQ(b->object().GetComponent<eng::Animator>()->state(), "Splash");
  env.Run(0.15);
  EXPECT_FALSE(dropping.alive());
}

class PickupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.MakeCamera();
    bird = env.MakeBird({0, 0, 0});
    gc = env.MakeController(bird, /*withHud=*/false);
    eng::Object* audio = env.Spawn("AudioManager");
    ASSERT_NE(audio, nullptr);
    collect = audio->GetComponent<AudioManager>()->collectAS.get();
    ASSERT_NE(collect, nullptr);
    env.Frames(1);
    gc->shotsCount = 10;
  }
  // Counts the pop-ups of one type below the bird, where payments put them. Older ones may still
  // be there, so callers compare with the count taken before.
  template <class T>
  int PopUps() {
    std::vector<T*> found;
    bird->object().GetComponentsInChildren(found, true);
    return static_cast<int>(found.size());
  }

  hud_test::Env env;
  Bird* bird = nullptr;
  GameController* gc = nullptr;
  eng::AudioSource* collect = nullptr;
};

TEST_F(PickupTest, PaysWhatItHoldsOnceWithPopUpsOnlyForPayments) {
  struct Case {
    int points, bullets;
  };
  // The totals carry over from case to case: shots go 10, 13, 16, 16, 16, 17 and points 0, 2, 2,
  // 4, 4, 5, hence the fresh readings at the top of each round.
  for (const Case& c : {Case{2, 3}, Case{0, 3}, Case{2, 0}, Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.bullets) + " bullets");
    const int points = gc->points, shots = gc->shotsCount;
    const int scorePopUps = PopUps<ScorePoints>(), shotPopUps = PopUps<ShotPoints>();
    // Silenced first, so that the check below proves this pickup started the sound.
    collect->Stop();
    eng::Object* o = env.Spawn("Pickup");
    auto* item = o->GetComponent<CollectingItem>();
    item->points = c.points;
    item->bullets = c.bullets;
    item->OnTriggerEnter(*bird->object().GetComponent<eng::Collider>());
    EXPECT_EQ(gc->points, points + c.points);
    EXPECT_EQ(gc->shotsCount, shots + c.bullets);
    EXPECT_EQ(PopUps<ScorePoints>(), scorePopUps + (c.points >= 1));
    EXPECT_EQ(PopUps<ShotPoints>(), shotPopUps + (c.bullets >= 1));
    EXPECT_TRUE(collect->isPlaying());
    EXPECT_TRUE(o->removalPending());
    env.Frames(1);
  }
}

TEST_F(PickupTest, OnlyTheBirdPicksItUpAndFlyingIntoItDoes) {
  eng::Object* o = env.Spawn("Pickup");
  o->transform().setPosition({4, 0, 0});
  eng::Handle<eng::Object> pickup(o);
  // The lower-case player must fail too, so the tag is compared with regard to case.
  for (const char* tag : {"PlayerShield", "Untagged", "player"}) {
    eng::Object* other = env.world.CreateObject("Bullet(Clone)");
    other->setTag(tag);
    o->GetComponent<CollectingItem>()->OnTriggerEnter(*other->AddComponent<eng::BoxCollider2D>());
    EXPECT_FALSE(o->removalPending()) << tag;
  }
  EXPECT_EQ(gc->points, 0);

  // This time physics reports the contact. Four frames are 4/64 = 0.0625 s, enough for three steps
  // of 0.02 s.
  bird->object().GetComponent<eng::Rigidbody2D>()->MovePosition({4, 0});
  env.Frames(4);
  EXPECT_FALSE(pickup.alive());
  // The template's own values: one point, and one shot on top of the ten from SetUp.
  EXPECT_EQ(gc->points, 1);
  EXPECT_EQ(gc->shotsCount, 11);
}

}  // namespace
}  // namespace skybird
