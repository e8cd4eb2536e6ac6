// Animators through the frame: transitions, next states, events per pass, keyed values, time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// Builds small controllers from JSON, steps a real World frame by frame and compares states, times
// and driven values with expected ones. The fixture's Make puts a Probe and an Animator on a new
// object, and Run advances the world. Events reach component operations by their registered names;
// those note a line in the list behind gCalls or act back on the animator and its object in
// mid-frame. Tracks write into Probe fields and transforms. Warnings are checked by counting log
// lines, so SetUp must clear the log first.
struct TestSprite {
  std::string name;
};

// The world creates the components and they get no reference to the fixture, so they reach its
// list through this global. While it is null, Note drops the line.
std::vector<std::string>* gCalls = nullptr;
void Note(const std::string& s) {
  if (gCalls) gCalls->push_back(s);
}

// Stands in for the game's components: fields an animation can drive, operations it can call.
class Probe : public Component {
 public:
  float value = 0;
  Color color{1, 1, 1, 1};
  std::string label;
  Asset<TestSprite> sprite;
  void Hit() { Note(object().name() + ".Hit"); }
  void Mark(std::string tag) { Note(tag); }
  // Called from an event, this switches the state while the animator is still advancing through
  // the frame.
  void PlayOther(std::string state) {
    Note("play " + state);
    object().GetComponent<Animator>()->Play(state);
  }
  void Fire(std::string trigger) { object().GetComponent<Animator>()->SetTrigger(trigger); }
  void Hide() { object().SetActive(false); }
  void Vanish() { world().Destroy(&object()); }
};
// Registers during static initialisation, before any test runs. The controllers' JSON refers to
// the component, its fields and its operations by exactly these strings, so both must change
// together.
const TypeRegistration<Probe> kProbe("AnimTestProbe", [](auto& t) {
  t.field("value", &Probe::value);
  t.field("color", &Probe::color);
  t.field("label", &Probe::label);
  t.field("sprite", &Probe::sprite);
  t.op("Hit", &Probe::Hit);
  t.op("Mark", &Probe::Mark);
  t.op("PlayOther", &Probe::PlayOther);
  t.op("Fire", &Probe::Fire);
  t.op("Hide", &Probe::Hide);
  t.op("Vanish", &Probe::Vanish);
});

// A second type with an operation of the same name: events call every component that has it.
class OtherProbe : public Component {
 public:
  void Hit() { Note(object().name() + ".OtherHit"); }
};
const TypeRegistration<OtherProbe> kOther("AnimTestOther",
                                          [](auto& t) { t.op("Hit", &OtherProbe::Hit); });

// Counts lines that contain the text, not occurrences. A result of 1 after many frames therefore
// shows that a warning was not repeated.
int CountLog(const std::string& part) {
  const auto& lines = Log::Lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = &calls;
    Log::Clear();
  }
  // The list is declared after the world and so is destroyed before it; clearing the pointer here
  // keeps a late Note from reaching a dead vector.
  void TearDown() override { gCalls = nullptr; }

  // An object "Bird" with a Probe and an animator playing the controller written in `json`.
  Animator* Make(const std::string& json, const std::string& name = "Bird") {
    // EXPECT is used below because gtest's ASSERT macros need a function that returns void, so a
    // parse error is reported but does not stop Make.
    std::string error;
    auto c = AnimatorController::Parse(json, "anims/test.json", error);
    EXPECT_TRUE(c) << error;
    Object* o = world.CreateObject(name);
    probe = o->AddComponent<Probe>();
    Animator* a = o->AddComponent<Animator>();
    a->SetController({"anims/test", c});
    return a;
  }
  void Run(double dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }

  World world;
  Probe* probe = nullptr;
  std::vector<std::string> calls;
};

TEST_F(AnimatorTest, TriggersTakeTheirTransitionAndWaitUntilAStateListens) {
  Animator* a = Make(R"({
    "default": "Idle",
    "states": {"Idle": {"duration": 1, "loop": true}, "Boom": {"duration": 0.5, "next": "Idle"},
               "Hit": {"duration": 1, "loop": true}},
    "transitions": [{"from": "Idle", "to": "Boom", "trigger": "boom"},
                    {"from": "Boom", "to": "Hit", "trigger": "Shit", "exitTime": 0.5},
                    {"from": "Hit", "to": "Idle", "trigger": "calm"}]})");
  EXPECT_EQ(a->state(), "Idle");
  a->SetTrigger("boom");
  // The trigger is taken before any time passes in Idle, so Boom gets the whole frame: 0.1 / 0.5 =
  // 0.2.
  Run(0.1);
  EXPECT_EQ(a->state(), "Boom");
  EXPECT_NEAR(a->normalizedTime(), 0.2f, 1e-4);
  EXPECT_FALSE(a->IsTriggerSet("boom"));

  // The exit time holds the trigger back; the change comes at that very moment of the clip and
  // the rest of the frame runs in the new state.
  a->SetTrigger("Shit");
  Run(0.1);
  EXPECT_EQ(a->state(), "Boom");
  EXPECT_TRUE(a->IsTriggerSet("Shit"));
  // Exit time 0.5 of a 0.5 s clip lies at 0.25 s. The previous frame ended at 0.2 and this one
  // would end at 0.3, so the last 0.05 s runs in Hit.
  Run(0.1);
  EXPECT_EQ(a->state(), "Hit");
  EXPECT_NEAR(a->normalizedTime(), 0.05f, 1e-4);

  // No transition of "Hit" listens to "boom": it stays set for the next state that does.
  a->SetTrigger("boom");
  Run(0.1, 3);
  EXPECT_EQ(a->state(), "Hit");
  EXPECT_TRUE(a->IsTriggerSet("boom"));
  EXPECT_EQ(a->setTriggers(), std::vector<std::string>{"boom"});
  a->SetTrigger("calm");
  Run(0.1);
  EXPECT_EQ(a->state(), "Boom");  // Hit -> Idle -> Boom within the one frame

  // ResetTrigger takes a waiting trigger back.
  Run(0.3);
  // Boom now stands at 0.4 of its 0.5 s, past the exit time, so a trigger left set would lead to
  // Hit in the next frame.
  a->SetTrigger("Shit");
  a->ResetTrigger("Shit");
  Run(0.1, 5);
  EXPECT_EQ(a->state(), "Idle");
}

TEST_F(AnimatorTest, OneShotClipsGoToTheirNextStateWithTheLeftoverTime) {
  Animator* a = Make(R"({
    "default": "A",
    "states": {"A": {"duration": 0.2, "next": "B"}, "B": {"duration": 1, "loop": true},
               "End": {"duration": 0.3}}})");
  Run(0.3);  // one frame across the whole of A
  EXPECT_EQ(a->state(), "B");
  EXPECT_NEAR(a->normalizedTime(), 0.1f, 1e-4);
  a->Play("End");
  Run(0.2, 3);
  EXPECT_EQ(a->state(), "End");  // no next: it holds its last frame
  EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
}

// The steps are frame lengths in seconds before speed scales them. The name also serves as object
// name and trace label.
struct PassCase {
  const char* name;
  float speed;
  std::vector<double> steps;
  std::vector<std::string> marks;
};

TEST_F(AnimatorTest, EventsFireOncePerPassOverTheirTime) {
  // A 0.4 s loop with events at 0, 0.1 and 0.3; the marks are the events in firing order.
  const char* json = R"({
    "default": "Loop",
    "states": {"Loop": {"duration": 0.4, "loop": true, "events": [
      {"time": 0.3, "operation": "Mark", "argument": "b"},
      {"time": 0, "operation": "Mark", "argument": "start"},
      {"time": 0.1, "operation": "Mark", "argument": "a"}]}}})";
  // The JSON lists the events out of time order, yet they must fire in time order. Eleven frames
  // of 0.05 reach 0.55 s: start at 0, a at 0.1, b at 0.3, start at 0.4, a at 0.5. The last case
  // covers 0.3 * 2.5 = 0.75 s in one frame, so the final b comes at 0.7.
  const std::vector<PassCase> cases = {
      {"short frames", 1, std::vector<double>(11, 0.05), {"start", "a", "b", "start", "a"}},
      {"one frame over two events", 1, {0.05, 0.3}, {"start", "a", "b"}},
      {"a frame around the loop", 1, {0.2, 0.32}, {"start", "a", "b", "start", "a"}},
      {"a frame longer than the loop", 2.5, {0.3}, {"start", "a", "b", "start", "a", "b"}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Animator* a = Make(json, c.name);
    a->speed = c.speed;
    for (double dt : c.steps) Run(dt);
    EXPECT_EQ(calls, c.marks);
    // The zero-length frame lets the removal happen before the next case, without advancing any
    // clip.
    world.Destroy(&a->object());
    Run(0);
  }
}

TEST_F(AnimatorTest, EventsCallEveryComponentWithTheOperationAndWarnOnceWhenNoneHasIt) {
  Animator* a = Make(R"({
    "default": "Loop",
    "states": {"Loop": {"duration": 0.2, "loop": true, "events": [
      {"time": 0.05, "operation": "Hit"}, {"time": 0.1, "operation": "Missing"}]}}})");
  a->object().AddComponent<OtherProbe>();
  // Two frames of 0.3 s cover three loops of 0.2 s. Hit comes at 0.05, 0.25 and 0.45 s, and each
  // time both components are called in the order they were added.
  Run(0.3);
  Run(0.3);
  EXPECT_EQ(calls, (std::vector<std::string>{"Bird.Hit", "Bird.OtherHit", "Bird.Hit",
                                             "Bird.OtherHit", "Bird.Hit", "Bird.OtherHit"}));
  EXPECT_EQ(CountLog("'Missing'"), 1);
}

TEST_F(AnimatorTest, OperationsCalledByEventsMayChangeTheAnimatorMidFrame) {
  Animator* a = Make(R"({
    "default": "A",
    "states": {
      "A": {"duration": 1, "events": [{"time": 0.1, "operation": "PlayOther", "argument": "B"},
                                      {"time": 0.2, "operation": "Mark", "argument": "late A"}]},
      "B": {"duration": 1, "events": [{"time": 0, "operation": "Mark", "argument": "B0"},
                                      {"time": 0.15, "operation": "Fire", "argument": "go"},
                                      {"time": 0.18, "operation": "Mark", "argument": "late B"}]},
      "C": {"duration": 1, "events": [{"time": 0.02, "operation": "Hide"}]},
      "D": {"duration": 1, "events": [{"time": 0.01, "operation": "Vanish"}]}},
    "transitions": [{"from": "B", "to": "C", "trigger": "go"}]})");
  // A plays B at 0.1, B fires "go" at its 0.15, C starts there: the rest of each clip never runs.
  Run(0.3);
  EXPECT_EQ(calls, (std::vector<std::string>{"play B", "B0"}));
  EXPECT_EQ(a->state(), "C");
  EXPECT_NEAR(a->normalizedTime(), 0.02f, 1e-4);  // it stopped at Hide, 0.02 into C
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "late B"), 0);

  // Switched off, it does not advance; on again, it goes on from there.
  Run(0.1);
  EXPECT_NEAR(a->normalizedTime(), 0.02f, 1e-4);
  a->object().SetActive(true);
  a->Play("D");
  Handle<Object> bird(&a->object());
  Run(0.1);  // removal requested by its own event, mid-advance
  EXPECT_FALSE(bird.alive());
  Run(0.1);
}

TEST_F(AnimatorTest, PlayRestartsAStateAndUnknownNamesChangeNothing) {
  Animator* a = Make(R"({
    "default": "Walk",
    "states": {"Walk": {"duration": 1, "loop": true, "events": [
                 {"time": 0, "operation": "Mark", "argument": "walk"}]},
               "Fatal": {"duration": 1}},
    "transitions": [{"from": "any", "to": "Fatal", "trigger": "boom"}]})");
  Run(0.25);
  EXPECT_NEAR(a->normalizedTime(), 0.25f, 1e-4);
  // Playing the current state starts it over at once, before a frame runs, so its event at time 0
  // fires again in the next frame.
  a->Play("Walk");
  EXPECT_EQ(a->state(), "Walk");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f);
  Run(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"walk", "walk"}));
  EXPECT_NEAR(a->normalizedTime(), 0.1f, 1e-4);

  a->Play("Nope");
  a->Play("Nope");
  // No transition uses this name, so the trigger must not be stored. SetTrigger and ResetTrigger
  // share one warning, as the two Play calls do.
  a->SetTrigger("bom");
  a->ResetTrigger("bom");
  Run(0.1);
  EXPECT_EQ(a->state(), "Walk");
  EXPECT_NEAR(a->normalizedTime(), 0.2f, 1e-4);
  EXPECT_TRUE(a->setTriggers().empty());
  EXPECT_EQ(CountLog("'Nope'"), 1);
  EXPECT_EQ(CountLog("trigger 'bom'"), 1);

  // The same operations by name, as buttons, scripts and events reach them.
  PlainReader reader;
  ASSERT_TRUE(a->type()->operation("Play")->call(*a, Json::array({"Fatal"}), reader));
  EXPECT_EQ(a->state(), "Fatal");
  EXPECT_EQ(a->type()->field("state")->get(*a), "Fatal");
}

TEST_F(AnimatorTest, KeysBlendChildTransformsAndComponentFields) {
  Animator* a = Make(R"({
    "default": "Flap",
    "states": {"Flap": {"duration": 1, "tracks": [
      {"path": "Wing/Tip", "property": "position.y", "keys": [[0, 0], [1, 2]]},
      {"property": "rotation.z", "keys": [[0, 0], [1, 90]]},
      {"path": "Wing", "property": "scale", "keys": [[0, [1, 1]], [1, [3, 2]]]},
      {"component": "AnimTestProbe", "field": "color", "keys": [[0, "#000000"], [1, [1, 1, 1]]]},
      {"component": "AnimTestProbe", "field": "value", "keys": [[0.5, 20], [0.75, 10], [1, 0]]}]}}})");
  // The children are added after the controller was set, and the tracks must still find them by
  // path on the first frame.
  Object* wing = world.CreateObject("Wing", &a->object());
  Object* tip = world.CreateObject("Tip", wing);
  tip->transform().setLocalPosition({5, 0, 1});

  Run(0.25);
  EXPECT_FLOAT_EQ(tip->transform().localPosition().y, 0.5f);
  EXPECT_FLOAT_EQ(tip->transform().localPosition().x, 5);  // axes not keyed are left alone
  EXPECT_FLOAT_EQ(tip->transform().localPosition().z, 1);
  EXPECT_NEAR(a->transform().localEulerAngles().z, 22.5f, 1e-3);
  EXPECT_FLOAT_EQ(wing->transform().localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(wing->transform().localScale().y, 1.25f);
  EXPECT_FLOAT_EQ(wing->transform().localScale().z, 1);
  EXPECT_NEAR(probe->color.r, 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(probe->color.a, 1);
  EXPECT_FLOAT_EQ(probe->value, 20);  // before the first key: its value
  // The clip is now at 0.5625 s, a quarter of the way from the key at 0.5 to the one at 0.75: 20 -
  // 0.25 * 10 = 17.5.
  Run(0.3125);
  EXPECT_FLOAT_EQ(probe->value, 17.5f);
  Run(0.3, 2);  // past the end of the clip: the last keys hold
  EXPECT_FLOAT_EQ(probe->value, 0);
  EXPECT_FLOAT_EQ(tip->transform().localPosition().y, 2);
  EXPECT_NEAR(a->transform().localEulerAngles().z, 90, 1e-3);

  // Axes a rotation track leaves alone keep what code turned them to between frames (a flip
  // about y), frame after frame.
  const Quat flipped = QuatFromEulerDegrees({0, 180, 90});
  a->transform().setLocalRotation(flipped);
  Run(0.1, 3);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared:
  // 1 means the same orientation, whichever Euler angles describe it.
  EXPECT_NEAR(std::fabs(glm::dot(a->transform().localRotation(), flipped)), 1, 1e-5);
  a->transform().setLocalRotation(QuatFromEulerDegrees({0, 0, 90}));
  Run(0.1, 2);
  EXPECT_NEAR(std::fabs(a->transform().localRotation().w), std::cos(glm::radians(45.0f)), 1e-5);
}

TEST_F(AnimatorTest, SteppedValuesChangeAtTheirKeys) {
  std::vector<std::string> loads;
  world.assets().SetLoader<TestSprite>([&](const std::string& n, std::string&) {
    loads.push_back(n);
    return std::make_shared<const TestSprite>(TestSprite{n});
  });
  Animator* a = Make(R"({
    "default": "Blink",
    "states": {"Blink": {"duration": 1, "loop": true, "tracks": [
      {"component": "AnimTestProbe", "field": "sprite", "keys": [[0, "sprites/a"], [0.5, "sprites/b"]]},
      {"component": "AnimTestProbe", "field": "label", "keys": [[0, "#000000"], [0.5, "#ffffff"]]},
      {"path": "Glow", "property": "active", "keys": [[0, false], [0.5, true]]}]}}})");
  Object* glow = world.CreateObject("Glow", &a->object());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The frames of a pass end at 0.25 s and 0.55 s, on either side of the keys at 0.5, and two
    // more of 0.225 complete the 1 s loop. The second pass therefore samples the same places.
    Run(0.25);
    ASSERT_TRUE(probe->sprite);
    EXPECT_EQ(probe->sprite->name, "sprites/a");
    EXPECT_EQ(probe->label, "#000000");  // text that spells a colour is not blended
    EXPECT_FALSE(glow->activeSelf());
    Run(0.3);
    EXPECT_EQ(probe->sprite->name, "sprites/b");
    EXPECT_EQ(probe->label, "#ffffff");
    EXPECT_TRUE(glow->activeSelf());
    Run(0.225, 2);
  }
  EXPECT_EQ(loads, (std::vector<std::string>{"sprites/a", "sprites/b"}));
}

TEST_F(AnimatorTest, TracksThatCannotBeBoundWarnOnceAndTheOthersStillPlay) {
  // The first five tracks fail in different ways: missing child, missing component, missing field,
  // text keys for a number, single-number keys for a colour. The last is good and must still play.
  Animator* a = Make(R"({
    "default": "S",
    "states": {"S": {"duration": 1, "loop": true, "tracks": [
      {"path": "Nowhere", "property": "position.x", "keys": [[0, 1]]},
      {"component": "SpriteRenderer", "field": "color", "keys": [[0, "#ff0000"]]},
      {"component": "AnimTestProbe", "field": "nothing", "keys": [[0, 1]]},
      {"component": "AnimTestProbe", "field": "value", "keys": [[0, "high"], [0.5, "low"]]},
      {"component": "AnimTestProbe", "field": "color", "keys": [[0, 7], [1, 9]]},
      {"property": "position.x", "keys": [[0, 0], [1, 4]]}]}}})");
  Run(0.25, 9);
  EXPECT_NEAR(a->transform().localPosition().x, 1, 1e-4);  // 2.25 s into a 1 s loop
  EXPECT_FLOAT_EQ(probe->value, 0);
  for (const char* part : {"no child 'Nowhere'", "no component SpriteRenderer",
                           "no field 'nothing'", "AnimTestProbe.value", "AnimTestProbe.color"})
    EXPECT_EQ(CountLog(part), 1) << part;
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesGameTimeAnimatorsWhileRealTimeOnesGoOn) {
  const char* json = R"({
    "default": "Idle",
    "states": {"Idle": {"duration": 1, "loop": true, "events": [
                 {"time": 0.1, "operation": "Hit"}]}, "Boom": {"duration": 1}},
    "transitions": [{"from": "any", "to": "Boom", "trigger": "boom"}]})";
  Animator* game = Make(json, "Game");
  Animator* menu = Make(json, "Menu");
  menu->realTime = true;
  Run(0.05);
  world.time().timeScale = 0;
  game->SetTrigger("boom");
  // The menu animator gets another 4 * 0.05 s and passes its event at 0.1. The game animator gets
  // steps of zero length, in which even a trigger already set takes no transition.
  Run(0.05, 4);
  EXPECT_EQ(game->state(), "Idle");
  EXPECT_NEAR(game->normalizedTime(), 0.05f, 1e-4);
  EXPECT_NEAR(menu->normalizedTime(), 0.25f, 1e-4);
  EXPECT_EQ(calls, std::vector<std::string>{"Menu.Hit"});
  world.time().timeScale = 1;
  // The trigger set during the pause was kept and is taken once game time moves.
  Run(0.05);
  EXPECT_EQ(game->state(), "Boom");
}

}  // namespace

// Copies of one looping motion that start at random points are out of step from their first
// pose; the same seed starts them at the same points again; without it each starts at 0.
TEST(AnimatorRandomStart, CopiesStartAtPointsDrawnFromTheSeed) {
  const char* json = R"({"default": "Drift", "states": {"Drift": {"duration": 8, "loop": true,
      "tracks": [{"property": "position.x", "keys": [[0, 0], [8, 8]]}]}}})";
  auto starts = [&](std::uint64_t seed, bool random) {
    World world;
    world.random().Seed(seed);
    std::string error;
    auto c = AnimatorController::Parse(json, "anims/drift.json", error);
    EXPECT_TRUE(c) << error;
    std::vector<Object*> copies;
    for (int i = 0; i < 3; ++i) {
      Object* o = world.CreateObject("Storm" + std::to_string(i));
      Animator* a = o->AddComponent<Animator>();
      a->randomStart = random;
      a->SetController({"anims/drift", c});
      copies.push_back(o);
    }
    world.Frame(1.0 / 64);
    std::vector<float> xs;
    for (Object* o : copies) xs.push_back(o->transform().localPosition().x);
    return xs;
  };
  const std::vector<float> a = starts(7, true);
  EXPECT_EQ(a, starts(7, true));
  EXPECT_NE(a, starts(8, true));
  for (float x : a) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 8 + 1.0f / 64);
  }
  EXPECT_NE(a[0], a[1]);
  EXPECT_NE(a[1], a[2]);
  EXPECT_EQ(starts(7, false), (std::vector<float>(3, 1.0f / 64)));
}
