// Obstacle spawners: the height band, the interval draws on the play clock (none made up after
// a pause), upside-down alternation, silencing per bird, and the faults that keep one silent
// (said once at run time, and by the content check).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "game/profile/data.h"
#include "game/world/flying.h"
#include "game/world/flying_spawner.h"
#include "tests/game/play_test_level.h"
#include "tests/game/world_test_env.h"

namespace skybird {
namespace {

namespace fs = std::filesystem;

// Drives a FlyingSpawner inside a headless level and checks when, where and in what shape it puts
// its copies. A test builds a spawner, sets its fields before the first frame in which it is on,
// runs frames or seconds of the shared level, and then finds the results by name among the world's
// objects. The level's Timer supplies the play clock that due moments are measured on, so halting
// game time halts spawning. The later tests look at faulty set-ups twice: through the log of a
// running spawner, and through the content library's check of scene files.
class SpawnerTest : public ::testing::Test {
 protected:
  /// A spawner of one template: a Flying "Thing" that stays where it is made, so every copy
  /// can be found where the spawner put it.
  FlyingSpawner* MakeSpawner(bool active = true) {
    eng::Object* o = level.env.world.CreateObject("Spawner");
    // Kept off while the template and the band are filled in, so no start step can see a half-set
    // spawner. With active true it is switched on at the end, but its start step waits for the
    // next frame, which leaves the caller time to change more fields.
    o->SetActive(false);
    auto* s = o->AddComponent<FlyingSpawner>();
    s->barierTemplates = {
        std::make_shared<play_test::CodeTemplate>("Thing", [](eng::World& w, eng::Object* parent) {
          eng::Object* t = w.CreateObjectForBuild("Thing", parent);
          t->setTag("Fly");
          t->AddComponent<Flying>();
          return t;
        })};
    s->minHeight = 10;
    s->maxHeight = 20;
    o->SetActive(active);
    return s;
  }
  std::vector<eng::Object*> Copies() const {
    std::vector<eng::Object*> out;
    // Instances carry the template's name with "(Clone)" added, which tells them from the
    // template's own "Thing". Objects already marked for removal are left out, as they may still
    // be listed until the world drops them.
    for (eng::Object* o : level.env.world.AllObjects())
      if (o->name() == "Thing(Clone)" && !o->removalPending()) out.push_back(o);
    return out;
  }
  int CopyCount() const { return static_cast<int>(Copies().size()); }

  world_test::Level level;
};

TEST_F(SpawnerTest, TheFirstCopyComesInTheFirstFrameJustPastTheRightEdgeInsideTheBand) {
  FlyingSpawner* s = MakeSpawner();
  s->spawnTime = 0.2f;
  // One frame is enough for the first copy: the spawner is due at once and does not wait out an
  // interval of 0.2 s first.
  level.env.Frames(1);
  ASSERT_EQ(CopyCount(), 1);
  level.env.Run(6);
  const std::vector<eng::Object*> copies = Copies();
  EXPECT_GT(copies.size(), 15u);
  for (eng::Object* c : copies) {
    const eng::Vec3 p = c->transform().position();
    EXPECT_EQ(p.x, 57);
    EXPECT_GE(p.y, 10);
    EXPECT_LT(p.y, 20);  // the upper bound is never drawn
    // Heights are whole numbers, so the band from 10 to 20 can give 10, 11 and so on up to 19.
    EXPECT_EQ(p.y, std::floor(p.y));
  }
}

// The narrowest band that still holds a height: with the upper bound left out, 10 is the one whole
// number from 10 to below 11.
TEST_F(SpawnerTest, ABandOfTenToElevenGivesTen) {
  FlyingSpawner* s = MakeSpawner();
  s->minHeight = 10;
  s->maxHeight = 11;
  s->spawnTime = 0.1f;
  level.env.Run(2);
  ASSERT_GT(CopyCount(), 5);
  for (eng::Object* c : Copies()) EXPECT_EQ(c->transform().position().y, 10);
}

// The bounds lie evenly about spawnTime, with spawnTimeFault as the divisor: 4 / 25 = 0.16 at the
// low end and 2 * 4 - 0.16 = 7.84 at the high end. A divisor of 1 would make both ends 4, which is
// how other tests here get a fixed interval.
TEST_F(SpawnerTest, IntervalsAreDrawnBetweenTheBoundsComputedAtStart) {
  FlyingSpawner* s = MakeSpawner();
  s->spawnTime = 4;
  s->spawnTimeFault = 25;
  level.env.Frames(1);
  EXPECT_NEAR(s->minTime, 0.16f, 1e-5);
  EXPECT_NEAR(s->maxTime, 7.84f, 1e-5);
  // Each new due moment is drawn at a spawn, from the play clock of that frame.
  std::vector<float> drawn;
  // The first frame has already spawned once, so this is the moment drawn then. That first draw is
  // not collected; it is the value later changes are compared with.
  float due = s->nextSpawnTime;
  // 4000 frames of 1/16 s are 250 s of play, room for about 62 intervals averaging 4 s, well over
  // the 40 asked for below.
  for (int i = 0; i < 4000; ++i) {
    level.env.Frames(1, 1.0 / 16);
    // A changed due moment means a spawn happened in this very frame, so taking off the current
    // play time gives back the interval as drawn. The subtraction of floats costs some accuracy,
    // hence the 1e-4 of slack below.
    if (s->nextSpawnTime != due) drawn.push_back(s->nextSpawnTime - Timer::GameNow());
    due = s->nextSpawnTime;
  }
  ASSERT_GT(drawn.size(), 40u);
  for (float d : drawn) {
    EXPECT_GE(d, 0.16f - 1e-4f);
    EXPECT_LE(d, 7.84f + 1e-4f);
  }
  // Staying inside the bounds is not enough, since a constant 4 would do that too; the smallest
  // and largest draws must also come near the two ends.
  EXPECT_LT(*std::min_element(drawn.begin(), drawn.end()), 1.5f);
  EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), 6.5f);
}

TEST_F(SpawnerTest, MirroredCopiesAlternateUpsideDownFirst) {
  FlyingSpawner* s = MakeSpawner();
  s->isYMirrored = true;
  s->spawnTime = 0.25f;
  s->spawnTimeFault = 1;  // a fixed interval
  // Copies fall due at 0, 0.25, 0.5, 0.75 and 1.0 s. Stopping at 1.2 s keeps clear of the sixth at
  // 1.25 s.
  level.env.Run(1.2);
  const std::vector<eng::Object*> copies = Copies();
  ASSERT_EQ(copies.size(), 5u);
  // Relies on the world listing objects in the order they were made: even places are the flipped
  // ones, starting with the first.
  for (std::size_t i = 0; i < copies.size(); ++i)
    EXPECT_EQ(copies[i]->transform().localScale(), eng::Vec3(1, i % 2 == 0 ? -1.0f : 1.0f, 1))
        << "copy " << i;
}

TEST_F(SpawnerTest, WithoutMirroringACopyKeepsTheTemplatesScale) {
  FlyingSpawner* s = MakeSpawner();
  level.env.Frames(1);
  ASSERT_EQ(CopyCount(), 1);
  EXPECT_EQ(Copies()[0]->transform().localScale(), eng::Vec3(1, 1, 1));
  // The alternation flag must stay put when mirroring is off, not flip unseen with each spawn.
  EXPECT_FALSE(s->isMirror);
}

// Goes through all nine pairs of selected bird and silenced bird. The flags count from 1 and the
// bird index from 0, so notSpawnFor1 belongs to index 0. The six pairs that do not match show that
// a flag leaves the other birds alone.
TEST(SpawnerSilencing, ASpawnerSilencedForTheSelectedBirdNeverSpawns) {
  for (int bird = 0; bird < 3; ++bird) {
    for (int silenced = 0; silenced < 3; ++silenced) {
      SCOPED_TRACE("bird " + std::to_string(bird) + ", silenced for " + std::to_string(silenced));
      world_test::Level level;
      // The selection is in the world before the spawner is switched on, so it is there to be read
      // in the spawner's start step.
      level.env.world.CreateObject("Data")->AddComponent<Data>()->selectedBirdIndex = bird;
      eng::Object* o = level.env.world.CreateObject("Spawner");
      o->SetActive(false);
      auto* s = o->AddComponent<FlyingSpawner>();
      s->barierTemplates = {std::make_shared<play_test::CodeTemplate>(
          "Thing", [](eng::World& w, eng::Object* parent) {
            return w.CreateObjectForBuild("Thing", parent);
          })};
      s->spawnTime = 0.5f;
      s->notSpawnFor1 = silenced == 0;
      s->notSpawnFor2 = silenced == 1;
      s->notSpawnFor3 = silenced == 2;
      o->SetActive(true);
      level.env.Run(3);
      int copies = 0;
      for (eng::Object* c : level.env.world.AllObjects()) copies += c->name() == "Thing(Clone)";
      if (bird == silenced)
        EXPECT_EQ(copies, 0);
      else
        EXPECT_GT(copies, 2);
    }
  }
}

TEST_F(SpawnerTest, APauseStopsSpawningAndNothingIsMadeUpAfterIt) {
  FlyingSpawner* s = MakeSpawner();
  s->spawnTime = 1;
  s->spawnTimeFault = 1;  // every 1 s of play time: at 0, 1, 2, ...
  level.env.Run(2.5);
  ASSERT_EQ(CopyCount(), 3);
  level.env.world.time().timeScale = 0;
  // Frames keep running for ten seconds here while play time stays at 2.5 s. A spawner on real
  // time would add about ten copies.
  level.env.Run(10);
  EXPECT_EQ(CopyCount(), 3);
  level.env.world.time().timeScale = 1;
  level.env.Run(0.6);  // the one due at 3 s of play time, and only it
  EXPECT_EQ(CopyCount(), 4);
  level.env.Run(1.2);  // and the next one a second after it
  EXPECT_EQ(CopyCount(), 5);
}

// Time spent switched off neither delays the first copy nor piles up others: after five seconds
// the first frame gives exactly one.
TEST_F(SpawnerTest, ASpawnerSwitchedOnLateSpawnsAtOnce) {
  FlyingSpawner* s = MakeSpawner(/*active=*/false);
  level.env.Run(5);
  EXPECT_EQ(CopyCount(), 0);
  s->object().SetActive(true);
  level.env.Frames(1);
  EXPECT_EQ(CopyCount(), 1);
}

TEST_F(SpawnerTest, NoTemplatesAFaultBelowOneOrNoIntervalSaysSoOnceAndSpawnsNothing) {
  struct Case {
    bool templates;
    float fault;
    float time;
    // Text the log line must contain. The closing quote in "spawnTime'" keeps it from matching a
    // message about spawnTimeFault.
    const char* said;
  };
  // Without an interval every frame would be due: a copy each frame, hundreds in seconds.
  const Case cases[] = {{false, 25, 4, "barierTemplates"},
                        {true, 0.5f, 4, "spawnTimeFault"},
                        {true, 25, 0, "spawnTime'"},
                        {true, 1, -2, "spawnTime'"},
                        {true, 25, std::numeric_limits<float>::quiet_NaN(), "spawnTime'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said + std::string(" ") + std::to_string(c.time));
    // Switched off until the faulty values are in, because the set-up is judged once the spawner
    // starts.
    FlyingSpawner* s = MakeSpawner(/*active=*/false);
    if (!c.templates) s->barierTemplates.clear();
    s->spawnTimeFault = c.fault;
    s->spawnTime = c.time;
    eng::Log::Clear();
    s->object().SetActive(true);
    // Many frames pass, so a message written per frame would push the counts below over one. NaN
    // needs its own case because it compares false with everything, including a test for zero or
    // less.
    level.env.Run(3);
    EXPECT_EQ(CopyCount(), 0);
    EXPECT_EQ(world_test::Level::LogCount("FlyingSpawner"), 1);
    EXPECT_EQ(world_test::Level::LogCount(c.said), 1);
    // The level is shared by all the cases, so the old spawner is destroyed and a frame run to let
    // it go before the next one is made.
    level.env.world.Destroy(&s->object());
    level.env.Frames(1);
  }
}

// An empty template entry and a band upside down are refused by the check; a level that has
// them still runs: the empty entry's draws make nothing, the band gives its lower bound.
TEST_F(SpawnerTest, AnEmptyEntryAndABandUpsideDownAreSaidOnceAndTheSpawnerRunsOn) {
  FlyingSpawner* s = MakeSpawner(/*active=*/false);
  // Added behind the good template, so it is entry 1 counting from 0. Draws then fall on a good or
  // an empty entry about equally: 20 s / 0.2 s is 100 draws, some 50 of them copies.
  s->barierTemplates.push_back(nullptr);
  s->minHeight = 30;
  s->maxHeight = 12;
  s->spawnTime = 0.2f;
  eng::Log::Clear();
  s->object().SetActive(true);
  level.env.Run(20);
  // Both faults share a single log line: the spawner's name, the empty entry and the band are each
  // found in one line.
  EXPECT_EQ(world_test::Level::LogCount("FlyingSpawner"), 1);
  EXPECT_EQ(world_test::Level::LogCount("entry 1 is empty"), 1);
  EXPECT_EQ(world_test::Level::LogCount("minHeight"), 1);
  EXPECT_EQ(world_test::Level::LogCount("missing template"), 0) << "no line per empty draw";
  const std::vector<eng::Object*> copies = Copies();
  EXPECT_GT(copies.size(), 10u);
  EXPECT_LT(copies.size(), 90u) << "about half of the 100 draws are empty";
  for (const eng::Object* c : copies) EXPECT_EQ(c->transform().position().y, 30);
}

// Six objects go in and five problems come out, in the order of the scene. "Sound" has a divisor
// of exactly 1, the lowest that is accepted, and must add nothing. "Band" sits under a parent to
// show that a problem names the object's whole path.
TEST(SpawnerContentCheck, TheCheckerReportsASpawnerWithoutTemplatesAndOneWithAReversedRange) {
  const skybird_test::ScratchDir dir;
  fs::create_directories(dir.path() / "scenes");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // library reads it.
  std::ofstream(dir.path() / "scenes" / "Sky.json") << R"({"objects": [
    {"name": "Empty", "components": [{"$type": "FlyingSpawner", "minHeight": 5, "maxHeight": 9}]},
    {"name": "Reversed", "children": [{"name": "Band", "components": [
      {"$type": "FlyingSpawner", "barierTemplates": ["Thing"], "spawnTimeFault": 0.5}]}]},
    {"name": "Sound", "components": [
      {"$type": "FlyingSpawner", "barierTemplates": ["Thing"], "spawnTimeFault": 1}]},
    {"name": "Flood", "components": [
      {"$type": "FlyingSpawner", "barierTemplates": ["Thing"], "spawnTime": 0}]},
    {"name": "Gap", "components": [
      {"$type": "FlyingSpawner", "barierTemplates": ["Thing", null]}]},
    {"name": "UpsideDown", "components": [
      {"$type": "FlyingSpawner", "barierTemplates": ["Thing"], "minHeight": 40, "maxHeight": 20}]}]})";
  fs::create_directories(dir.path() / "templates");
  // The template the scene refers to must exist, or its absence could be reported as well and
  // upset the count of five.
  std::ofstream(dir.path() / "templates" / "Thing.json")
      << R"({"name": "Thing", "tag": "Fly", "components": [{"$type": "Flying"}]})";

  eng::World scratch;
  eng::ContentLibrary lib(dir.path().string());
  const std::vector<std::string> problems = lib.CheckAll(scratch);
  ASSERT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("scenes/Sky.json: object 'Empty': component 'FlyingSpawner'"),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find("barierTemplates"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("object 'Reversed/Band'"), std::string::npos) << problems[1];
  EXPECT_NE(problems[1].find("spawnTimeFault"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("object 'Flood': component 'FlyingSpawner' field 'spawnTime': 0"),
            std::string::npos)
      << problems[2];
  EXPECT_NE(problems[3].find("object 'Gap': component 'FlyingSpawner' field 'barierTemplates': "
                             "entry 1 is empty"),
            std::string::npos)
      << problems[3];
  EXPECT_NE(problems[4].find("object 'UpsideDown': component 'FlyingSpawner' field 'minHeight': "
                             "40 is above maxHeight 20"),
            std::string::npos)
      << problems[4];
}

}  // namespace
}  // namespace skybird
