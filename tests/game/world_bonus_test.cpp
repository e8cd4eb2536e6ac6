// Bonuses on the real templates in a level built in code: the pick-up, the glide onto the bird
// in real time and the hold in game time, the blink, the effects and their ends (also when two
// overlap), the sunglasses' frozen zoom, the achievements and the music's duck.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/handle.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs_store.h"
#include "game/play/tutorial_bird.h"
#include "game/services/audio_manager.h"
#include "game/services/build_settings.h"
#include "game/services/game_services.h"
#include "game/world/bonus.h"
#include "game/world/bubble.h"
#include "game/world/glasses.h"
#include "game/world/kepka.h"
#include "platform/gameservices/game_services_client.h"
#include "tests/game/play_test_level.h"

namespace skybird {
namespace {

namespace fs = std::filesystem;

// Frame time of these tests: not the physics step, and a divisor of every wait of the bonuses
// (0.02, 0.03, 0.05, 0.1, 0.2 s), so each wait ends on a frame.
constexpr double kDt = 0.01;

/// Keeps the achievements unlocked, in order.
class RecordingServices : public platform::GameServicesClient {
 public:
  explicit RecordingServices(std::vector<std::string>& unlocked) : unlocked_(unlocked) {}
  void SubmitScore(const std::string&, std::int64_t) override {}
  void UnlockAchievement(const std::string& id) override { unlocked_.push_back(id); }

 private:
  std::vector<std::string>& unlocked_;
};

/// A level with the process-wide audio manager and game services, the bird hanging where it
/// is put (the count-down never ends, so its gravity stays off) and bonuses made from the
/// content's templates.
class BonusLevel : public play_test::Level {
 public:
  explicit BonusLevel(int bird = 0) {
    birdIndex = bird;
    BuildSettings settings = BuildSettings::Defaults();
    settings.sunglassesAchievementId = "sunglasses";
    settings.bubbleAchievementId = "bubble";
    settings.capAchievementId = "cap";
    BuildSettings::SetCurrent(settings);
    platform::GameServicesClient::InstallShared(std::make_unique<RecordingServices>(unlocked));
    eng::AudioListener::SetVolume(1);
    std::string error;
    eng::TemplateRef audioTemplate = content.GetTemplate("AudioManager", error);
    EXPECT_TRUE(audioTemplate) << error;
    audio = world.Instantiate(audioTemplate)->GetComponent<AudioManager>();
    world.CreateObject("GameServices")->AddComponent<GameServices>();
    Open();
    bc->StopAllRoutines();
    camera->orthographicSize = 18;
  }
  ~BonusLevel() {
    platform::GameServicesClient::InstallShared(nullptr);
    BuildSettings::SetCurrent(BuildSettings::Defaults());
    eng::AudioListener::SetVolume(1);
  }

  /// A bonus of the content's template `name`, held still (speed 0, unless FLYING) at `at`,
  /// started.
  template <class T>
  T* Make(const std::string& name, eng::Vec3 at = {30, 30, 0}, bool flying = false) {
    std::string error;
    eng::TemplateRef t = content.GetTemplate("world/" + name, error);
    EXPECT_TRUE(t) << error;
    eng::Object* o = world.Instantiate(t, at, eng::Quat(1, 0, 0, 0));
    T* bonus = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(bonus, nullptr) << name;
    if (!bonus) return nullptr;
    if (!flying) bonus->speed = 0;
    Frames(1);
    return bonus;
  }
  /// Makes the bonus and brings it onto the bird; runs until it is picked up.
  template <class T>
  T* PickUp(const std::string& name) {
    T* bonus = Make<T>(name, birdObject->transform().position());
    for (int i = 0; i < 10 && bonus && !bonus->isColised; ++i) Frames(1);
    EXPECT_TRUE(bonus && bonus->isColised) << name << " was not picked up";
    return bonus;
  }

  void Frames(long n) {
    for (; n > 0; --n) {
      world.Frame(kDt);
      // The bird hangs: pushes of fire-mode shots are taken back.
      body->setVelocity({0, 0});
    }
  }
  void Run(double seconds) { Frames(std::lround(seconds / kDt)); }
  /// Runs frames until `done` holds; the real seconds that took (-1 when it never did).
  template <class F>
  double RunUntil(F done, double limit = 60) {
    const double start = world.time().realTime;
    for (long n = std::lround(limit / kDt); n > 0 && !done(); --n) Frames(1);
    return done() ? world.time().realTime - start : -1;
  }

  std::vector<std::string> unlocked;
  AudioManager* audio = nullptr;
};

bool Near(const eng::Vec3& a, const eng::Vec3& b) {
  return glm::length(a - b) < 1e-4f;
}

// --- The glide and the hold -------------------------------------------------------------------

TEST(BonusTiming, TheGlideCountsRealTimeAndTheHoldGameTime) {
  struct Case {
    const char* name;
    float timeScale;  // set at the pick-up (the sunglasses freeze, then set 1 themselves)
    double placed;    // real seconds from the pick-up to the target: 29 of the 30 steps' waits
    double gone;      // real seconds from the pick-up to the removal
  };
  const Case cases[] = {
      {"Bubble", 1, 29 * 0.02, 0.6 + 10},
      {"Bubble", 0.5f, 29 * 0.02, 0.6 + 20},  // a slowed game holds the shield longer
      {"Cap", 0.25f, 29 * 0.02, 0.6 + 40},
      // Frozen for the 2.5 s zoom, then at scale 1 by the zoom's end; the hold begins after the
      // 3 s glide.
      {"Sunglasses", 1, 29 * 0.1, 3 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at time scale " + std::to_string(c.timeScale));
    BonusLevel level;
    Bonus* bonus = level.PickUp<Bonus>(c.name);
    ASSERT_NE(bonus, nullptr);
    if (std::string(c.name) != "Sunglasses") level.world.time().timeScale = c.timeScale;
    const eng::Handle<eng::Object> object(&bonus->object());
    EXPECT_EQ(bonus->object().parent(), level.bird->Body());
    EXPECT_EQ(bonus->speed, 0);

    const eng::Vec3 target = bonus->targetPosition[0];
    auto placed = [&] { return Near(bonus->transform().localPosition(), target); };
    EXPECT_NEAR(level.RunUntil(placed), c.placed, kDt / 2);
    EXPECT_TRUE(Near(bonus->transform().localScale(), bonus->targetScale));
    EXPECT_NEAR(level.RunUntil([&] { return !object; }) + c.placed, c.gone, kDt / 2);
  }
}

// A bonus met in flight stops travelling when the bird takes it: it rides on the bird through
// the whole hold and its effect ends with it (one that flew on would slide off the bird and
// be removed at the edge, its shield never ending).
TEST(BonusTiming, ABonusTakenInFlightRidesOnTheBirdUntilItsEffectEnds) {
  BonusLevel level;
  Bonus* bonus = level.Make<Bonus>(
      "Bubble", level.birdObject->transform().position() + eng::Vec3(1.5f, 0, 0), /*flying=*/true);
  ASSERT_NE(bonus, nullptr);
  ASSERT_GT(bonus->speed, 0);
  ASSERT_GT(level.RunUntil([&] { return bonus->isColised; }, 5), -1) << "never reached the bird";
  const eng::Handle<eng::Object> object(&bonus->object());
  EXPECT_EQ(level.bc->isBubbled, 1);
  level.Run(6);
  ASSERT_TRUE(object) << "gone before its hold ended";
  EXPECT_EQ(bonus->object().parent(), level.bird->Body());
  EXPECT_TRUE(Near(bonus->transform().localPosition(), bonus->targetPosition[0]));
  EXPECT_GT(level.RunUntil([&] { return !object; }, 10), 0);
  EXPECT_EQ(level.bc->isBubbled, 0) << "the shield ends with the bonus";
}

TEST(BonusTiming, EachBirdWearsTheBonusAtItsOwnPlace) {
  for (int bird = 0; bird < 3; ++bird) {
    for (const char* name : {"Sunglasses", "Bubble", "Cap"}) {
      SCOPED_TRACE(std::string(name) + " on bird " + std::to_string(bird));
      BonusLevel level(bird);
      const int hp = level.gc->HPValue, shots = level.gc->shotsCount;
      Bonus* bonus = level.PickUp<Bonus>(name);
      ASSERT_NE(bonus, nullptr);
      ASSERT_EQ(bonus->targetPosition.size(), 3u);
      EXPECT_EQ(bonus->object().parent(), level.bird->Body());
      level.Run(3);
      EXPECT_TRUE(Near(bonus->transform().localPosition(),
                       bonus->targetPosition[static_cast<std::size_t>(bird)]));
      // Picked up as a bonus, not as a hazard or an obstacle.
      EXPECT_EQ(level.gc->HPValue, hp);
      EXPECT_EQ(level.gc->shotsCount, shots);
    }
  }
}

TEST(BonusTiming, ThePartsHideAndShowThreeTimesInTheLastSecondOfTheHold) {
  BonusLevel level;
  Bonus* bonus = level.PickUp<Bonus>("Bubble");
  ASSERT_NE(bonus, nullptr);
  ASSERT_FALSE(bonus->objectsRenderers.empty());
  eng::SpriteRenderer* art = bonus->objectsRenderers[0].get();
  ASSERT_NE(art, nullptr);
  const eng::Handle<eng::Object> object(&bonus->object());
  level.Run(0.6);  // the glide: the hold begins here

  struct Moment {
    double at;  // seconds of the hold
    float alpha;
  };
  const Moment moments[] = {{8.99, 1}, {9.0, 0}, {9.19, 0}, {9.2, 1}, {9.39, 1},
                            {9.4, 0},  {9.6, 1}, {9.79, 1}, {9.8, 0}, {9.99, 0}};
  double now = 0;
  for (const Moment& m : moments) {
    level.Run(m.at - now);
    now = m.at;
    SCOPED_TRACE("at " + std::to_string(m.at) + " s of the hold");
    ASSERT_TRUE(object);
    for (const auto& r : bonus->objectsRenderers)
      EXPECT_EQ(r->color, (eng::Color{1, 1, 1, m.alpha}));
  }
  level.Run(0.01);
  EXPECT_FALSE(object) << "removed right after the last showing, at 10 s";
}

// A spawner that mirrors its copies sets their scale to (1, +-1, 1): the bonus's size sits on a
// child, so a copy keeps its size and its reach either way up, and is worn at the size it always
// was.
TEST(BonusContent, AMirroredCopyKeepsItsSizeAndReachAndIsWornAtItsSize) {
  struct Case {
    const char* name;
    float reach;  // the collider's radius in the world
    float worn;   // the art's size on the bird's body
  };
  for (const Case c : {Case{"Bubble", 1.35f, 0.56f}, Case{"Cap", 1.2f, 0.26f},
                       Case{"Sunglasses", 1.35f, 0.21f}}) {
    for (const float flip : {1.0f, -1.0f}) {
      SCOPED_TRACE(std::string(c.name) + (flip < 0 ? " upside down" : " upright"));
      BonusLevel level;
      Bonus* bonus = level.Make<Bonus>(c.name);
      ASSERT_NE(bonus, nullptr);
      bonus->transform().setLocalScale({1, flip, 1});
      level.Frames(1);
      // (The art itself may wobble; its frame holds the size.)
      eng::Object* size = bonus->object().FindChild("Size");
      ASSERT_NE(size, nullptr);
      EXPECT_NEAR(std::abs(size->transform().lossyScale().x), 1.5f, 1e-4f);
      EXPECT_NEAR(std::abs(size->transform().lossyScale().y), 1.5f, 1e-4f);
      eng::Vec2 lo, hi;
      ASSERT_TRUE(bonus->collider->worldBounds(lo, hi));
      EXPECT_NEAR(hi.x - lo.x, 2 * c.reach, 1e-3f);
      EXPECT_NEAR(hi.y - lo.y, 2 * c.reach, 1e-3f);
      if (flip < 0) continue;
      level.PickUp<Bonus>(c.name);
      level.Run(3.1);  // the glide is over, the hold goes on
      Bonus* worn = nullptr;
      for (eng::Object* o : level.world.AllObjects())
        if (auto* b = o->GetComponent<Bonus>(); b && b->isColised) worn = b;
      ASSERT_NE(worn, nullptr);
      const eng::Vec3 body = level.bird->Body()->transform().lossyScale();
      const eng::Vec3 on = worn->object().FindChild("Size")->transform().lossyScale();
      EXPECT_NEAR(on.x / body.x, c.worn, 1e-3f);
      EXPECT_NEAR(on.y / body.y, c.worn, 1e-3f);
    }
  }
}

TEST(BonusContent, AListShortOfABirdIsReportedAndTheNearestPlaceServes) {
  const skybird_test::ScratchDir dir;
  fs::create_directories(dir.path() / "templates");
  std::ofstream(dir.path() / "templates" / "Short.json")
      << R"({"name": "Short", "tag": "CollectingItem", "components": [
           {"$type": "CircleCollider2D", "radius": 1},
           {"$type": "Bubble", "targetPosition": [[0, 0.1, 0], [0, 0.2, 0]]}]})";
  std::ofstream(dir.path() / "templates" / "Unpickable.json")
      << R"({"name": "Unpickable", "components": [{"$type": "Kepka"}]})";
  eng::World scratch;
  eng::ContentLibrary lib(dir.path().string());
  const std::vector<std::string> problems = lib.CheckAll(scratch);
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("templates/Short.json"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("targetPosition"), std::string::npos) << problems[0];

  BonusLevel level(2);
  Bonus* shortList = level.Make<Bonus>("Bubble");
  ASSERT_NE(shortList, nullptr);
  shortList->targetPosition.resize(2);
  shortList->transform().setPosition(level.birdObject->transform().position());
  level.Run(1);
  ASSERT_TRUE(shortList->isColised);
  EXPECT_TRUE(Near(shortList->transform().localPosition(), shortList->targetPosition[1]));
  int warnings = 0;
  for (const std::string& line : eng::Log::Lines())
    warnings += line.find("no targetPosition for bird 2") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// --- The effects ------------------------------------------------------------------------------

TEST(BonusEffects, EndingAnyBonusSetsTheForceFactorToOne) {
  BonusLevel level;
  level.PickUp<Bonus>("Bubble");
  level.Run(1);
  EXPECT_EQ(level.bc->forceFactor, 1);
  Glasses* glasses = level.PickUp<Glasses>("Sunglasses");
  ASSERT_NE(glasses, nullptr);
  EXPECT_FLOAT_EQ(level.bc->forceFactor, 1.5f);
  const eng::Handle<eng::Object> worn(&glasses->object());
  // The bubble ends first (the sunglasses' freeze holds its hold for 2.5 s): the factor goes
  // back to 1 although the sunglasses are still on.
  level.RunUntil([&] { return level.bc->isBubbled == 0; });
  ASSERT_TRUE(worn);
  EXPECT_EQ(level.bc->forceFactor, 1);
  level.RunUntil([&] { return !worn; });
  EXPECT_EQ(level.bc->forceFactor, 1);
}

TEST(BonusEffects, TwoSunglassesMultiplyTheForceTwiceAndTheFirstEndSetsItBack) {
  BonusLevel level;
  const eng::Handle<eng::Object> first(&level.PickUp<Bonus>("Sunglasses")->object());
  level.Run(2.5);  // nothing is picked up in the freeze: no physics step runs
  level.PickUp<Bonus>("Sunglasses");
  EXPECT_FLOAT_EQ(level.bc->forceFactor, 2.25f);
  level.RunUntil([&] { return !first; });
  EXPECT_EQ(level.bc->forceFactor, 1);
}

TEST(BonusEffects, TwoOverlappingBubblesShieldUntilTheSecondEnds) {
  BonusLevel level;
  level.gc->HPValue = 3;  // room for a hit point to be lost without the attempt ending
  const float gravity = level.bc->gravityFactor;
  const eng::Handle<eng::Object> first(&level.PickUp<Bonus>("Bubble")->object());
  level.Run(2);
  const eng::Handle<eng::Object> second(&level.PickUp<Bonus>("Bubble")->object());
  EXPECT_EQ(level.bc->isBubbled, 2);
  EXPECT_NEAR(level.bc->gravityFactor, gravity / 1.3f / 1.3f, 1e-6f);
  EXPECT_FALSE(level.bird->isCollisionEnabled);

  level.RunUntil([&] { return !first; });
  ASSERT_TRUE(second);
  EXPECT_EQ(level.bc->isBubbled, 1);
  EXPECT_NEAR(level.bc->gravityFactor, gravity / 1.3f, 1e-6f);
  // The bird's flag comes back with the first end, while the shield itself goes on: a hazard
  // costs nothing yet.
  EXPECT_TRUE(level.bird->isCollisionEnabled);
  eng::Object* hazard = level.Thing("Storm", "Untagged");
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HPValue, 3);

  level.RunUntil([&] { return !second; });
  EXPECT_EQ(level.bc->isBubbled, 0);
  EXPECT_NEAR(level.bc->gravityFactor, gravity, 1e-6f);
  EXPECT_TRUE(level.bird->isCollisionEnabled);
  level.Touch(hazard);
  EXPECT_EQ(level.gc->HPValue, 2) << "the shield is gone";
}

TEST(BonusEffects, TwoOverlappingCapsKeepFireModeUntilTheSecondEnds) {
  BonusLevel level;
  eng::Object* fire = level.gc->Fire.get();
  ASSERT_NE(fire, nullptr);
  auto shoot = [&] {
    level.bc->isCanOpenFire = true;
    level.bc->Shot();
    level.bc->isCanOpenFire = false;
  };
  const eng::Handle<eng::Object> first(&level.PickUp<Bonus>("Cap")->object());
  level.Run(2);
  const eng::Handle<eng::Object> second(&level.PickUp<Bonus>("Cap")->object());
  EXPECT_EQ(level.bc->inCap, 2);

  level.RunUntil([&] { return !first; });
  ASSERT_TRUE(second);
  EXPECT_EQ(level.bc->inCap, 1);
  EXPECT_EQ(fire->transform().localScale(), eng::Vec3(0, 0, 0)) << "each end hides the flame";
  shoot();
  EXPECT_EQ(level.gc->shotsCount, 20) << "fire mode goes on: the shot is free";
  EXPECT_EQ(level.Droppings(), 0);

  level.RunUntil([&] { return !second; });
  EXPECT_EQ(level.bc->inCap, 0);
  shoot();
  EXPECT_EQ(level.gc->shotsCount, 19);
  EXPECT_EQ(level.Droppings(), 1);
}

TEST(BonusEffects, OnlyTheBirdPicksUpABonusThatHasPlacesOnItOnce) {
  struct Case {
    const char* tag;
    bool withPlaces;
    bool picked;
  };
  const Case cases[] = {{"Player", true, true},
                        {"Player", false, false},  // no places on the bird: it flies on
                        {"PlayerBird", true, false},
                        {"Untagged", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.withPlaces ? "" : ", no places"));
    BonusLevel level;
    level.birdObject->setTag(c.tag);
    Bonus* bonus = level.Make<Bonus>("Cap");
    ASSERT_NE(bonus, nullptr);
    if (!c.withPlaces) bonus->targetPosition.clear();
    bonus->object().transform().setPosition(level.birdObject->transform().position());
    level.Frames(4);
    EXPECT_EQ(bonus->isColised, c.picked);
    EXPECT_EQ(bonus->collider->enabled(), !c.picked);
    EXPECT_EQ(level.bc->inCap, c.picked ? 1 : 0);
    // A second touch changes nothing.
    bonus->OnTriggerEnter(*level.birdObject->GetComponent<eng::Collider>());
    EXPECT_EQ(level.bc->inCap, c.picked ? 1 : 0);
    EXPECT_EQ(level.unlocked.size(), c.picked ? 1u : 0u);
  }
}

TEST(BonusEffects, EachKindUnlocksItsAchievementOnce) {
  struct Case {
    const char* name;
    const char* achievement;
  };
  const Case cases[] = {{"Sunglasses", "sunglasses"}, {"Bubble", "bubble"}, {"Cap", "cap"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BonusLevel level;
    level.PickUp<Bonus>(c.name);
    level.Run(1);
    EXPECT_EQ(level.unlocked, std::vector<std::string>{c.achievement});
  }
}

// --- The sunglasses ---------------------------------------------------------------------------

TEST(BonusSunglasses, TheGameFreezesForTheZoomAndRunsAtScaleOneAfterIt) {
  BonusLevel level;
  // High enough that the slow-down near the ground would ask for scale 1 every frame.
  level.PlaceBird(5);
  level.birdObject->AddComponent<TutorialBird>();
  level.Frames(2);
  level.PickUp<Bonus>("Sunglasses");
  EXPECT_EQ(level.world.time().timeScale, 0);
  // The first step is taken at once; the camera's own widening had that frame's time.
  const float size = level.camera->orthographicSize + 0.25f;
  const eng::Vec3 birdAt = level.birdObject->transform().position();
  const double gameTime = level.world.time().time;

  struct Moment {
    double at;  // seconds since the pick-up
    float size;
  };
  // 20 steps of -0.25 every 0.1 s, then 10 of +0.5 every 0.05 s.
  const Moment moments[] = {{0.05, size - 0.25f}, {0.95, size - 2.5f}, {1.95, size - 5},
                            {2.0, size - 4.5f},   {2.2, size - 2.5f},  {2.45, size}};
  double now = 0;
  for (const Moment& m : moments) {
    level.Run(m.at - now);
    now = m.at;
    SCOPED_TRACE("at " + std::to_string(m.at) + " s");
    EXPECT_EQ(level.world.time().timeScale, 0);
    EXPECT_NEAR(level.camera->orthographicSize, m.size, 1e-4f);
  }
  EXPECT_EQ(level.world.time().time, gameTime) << "no game time went by in the freeze";
  EXPECT_TRUE(Near(level.birdObject->transform().position(), birdAt));
  level.Run(0.05);
  EXPECT_EQ(level.world.time().timeScale, 1);
  EXPECT_NEAR(level.camera->orthographicSize, size, 1e-4f);
}

TEST(BonusSunglasses, TheZoomsEndSetsScaleOneEvenInAPause) {
  BonusLevel level;
  level.PickUp<Bonus>("Sunglasses");
  level.Run(1);
  level.gc->PauseGame();
  level.Run(2);
  EXPECT_TRUE(level.gc->isGamePaused);
  EXPECT_EQ(level.world.time().timeScale, 1);
}

TEST(BonusSunglasses, TheGlowFadesInTenthsInRealTimeAndGoes) {
  BonusLevel level;
  Glasses* glasses = level.Make<Glasses>("Sunglasses", level.birdObject->transform().position());
  ASSERT_NE(glasses, nullptr);
  ASSERT_TRUE(glasses->BackGlow);
  const eng::Handle<eng::Object> glow(&glasses->BackGlow->object());
  const eng::Color start = glasses->startColor;
  EXPECT_EQ(start, glasses->BackGlow->color);
  std::vector<float> alphas;
  for (int i = 0; i < 40 && glow; ++i) {
    if (glasses->isColised && (alphas.empty() || alphas.back() != glasses->BackGlow->color.a))
      alphas.push_back(glasses->BackGlow->color.a);
    level.Frames(1);
  }
  EXPECT_FALSE(glow) << "the glow's object is removed after the fade";
  ASSERT_EQ(alphas.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(alphas[static_cast<std::size_t>(i)], 1 - 0.1f * i, 1e-6f);
}

TEST(BonusSunglasses, TheDuckLeavesThePlayersSoundSettingsAsTheyWere) {
  struct Case {
    bool sound;
    bool music;
  };
  for (const Case c : {Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", music " +
                 (c.music ? "on" : "off"));
    BonusLevel level;
    level.data->SetIsSoundEnbled(c.sound);
    level.data->SetIsMusicEnbled(c.music);
    eng::AudioSource* track = level.audio->currentAudioSource.get();
    ASSERT_NE(track, nullptr);
    track->setVolume(0.8f);
    const float listener = eng::AudioListener::Volume();

    level.PickUp<Bonus>("Sunglasses");
    level.Run(1);
    EXPECT_LT(track->volume(), 0.8f) << "the music is turned down";
    level.Run(13);  // 10 s of game time after the 2.5 s freeze, and the 0.5 s tween back
    EXPECT_NEAR(track->volume(), 0.8f, 1e-4f) << "and back up";
    EXPECT_EQ(track->isPlaying(), c.music);
    EXPECT_EQ(eng::AudioListener::Volume(), listener);
    EXPECT_EQ(level.data->IsSoundEnbled(), c.sound);
    EXPECT_EQ(level.data->IsMusicEnbled(), c.music);
    eng::PrefsStore store;
    ASSERT_TRUE(store.Open(eng::PrefsStore::DefaultPath(level.dir.path())));
    EXPECT_EQ(store.GetInt("Sound", -1), c.sound ? 1 : 0);
    EXPECT_EQ(store.GetInt("Music", -1), c.music ? 1 : 0);
  }
}

}  // namespace
}  // namespace skybird
