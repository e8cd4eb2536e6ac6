// The frame contract the game leans on: hook order, routines, removal, scene loads, time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// Null while no FrameTest is set up, so a hook that fires then records nothing. The pointer is
// shared by the whole file, because components have no other way to reach the fixture.
std::vector<std::string>* gEvents = nullptr;
void Note(const std::string& e) {
  if (gEvents) gEvents->push_back(e);
}

// Records every hook it gets, tagged with its object's name.
class Recorder : public Component {
 public:
  void Awake() override { Note(object().name() + ".Awake"); }
  void OnEnable() override { Note(object().name() + ".OnEnable"); }
  void Start() override { Note(object().name() + ".Start"); }
  // The two step hooks count instead of noting, so the exact event lists in the tests hold only
  // the one-off hooks however many frames run.
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixedUpdates; }
  void OnDisable() override { Note(object().name() + ".OnDisable"); }
  void OnDestroy() override { Note(object().name() + ".OnDestroy"); }
  void Ping() { Note(object().name() + ".Ping"); }
  int updates = 0;
  int fixedUpdates = 0;
};
// The operation registered here is what Invoke("Ping") finds by its string; without it the delayed
// call would have no target.
const TypeRegistration<Recorder> kRecorder("TestRecorder", [](auto& t) {
  t.field("updates", &Recorder::updates);
  t.op("Ping", &Recorder::Ping);
});

// Step hooks defined in every way a class can: in a base between, as a private override, or
// not at all.
class TickBase : public Component {
 public:
  void Update() override { Note(object().name() + ".U"); }
  void FixedUpdate() override { Note(object().name() + ".F"); }
};
// Declares neither hook itself. The frame must still step it, so finding out which hooks a class
// has cannot stop at the class's own members.
class TickInherited : public TickBase {};
// The overrides are private because a class defaults to private. A virtual call through Component
// still reaches them, but code that names TickPrivate::Update from outside would not compile.
class TickPrivate : public Component {
  void Update() override { Note(object().name() + ".U"); }
  void FixedUpdate() override { Note(object().name() + ".F"); }
};
class TickUpdateOnly : public Component {
 public:
  void Update() override { Note(object().name() + ".U"); }
};
// Defines no hooks at all, so it must add nothing to the event lists while still counting as a
// component.
class Quiet : public Component {};
// Registered with an empty body so that AddComponent can make one from the string
// "TestTickPrivate", without the caller naming the type.
const TypeRegistration<TickPrivate> kTickPrivate("TestTickPrivate", [](auto&) {});

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  // Runs before the fixture's members are destroyed, so a hook called while the world goes down
  // finds a null gEvents and leaves the record alone.
  void TearDown() override { gEvents = nullptr; }
  bool Has(const std::string& e) const {
    return std::find(events.begin(), events.end(), e) != events.end();
  }
  // Gives the position of the first match, or -1 for an event that was not noted.
  int IndexOf(const std::string& e) const {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
  }
  std::vector<std::string> events;
  World world;
};

TEST_F(FrameTest, StartRunsBeforeTheFirstFrameStepAndCreationHooksRunAtOnce) {
  Object* o = world.CreateObject("A");
  auto* r = o->AddComponent<Recorder>();
  // The exact comparison also shows that Start has not run: it waits for the frame below.
  EXPECT_EQ(events, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  world.Frame(1.0 / 60);
  EXPECT_TRUE(Has("A.Start"));
  EXPECT_EQ(r->updates, 1);
}

TEST_F(FrameTest, InactiveObjectWaitsForItsCreationHookUntilActivated) {
  Object* o = world.CreateObject("A");
  // Deactivated before the component is added; in the other order Awake and OnEnable would already
  // have run.
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  world.Frame(1.0 / 60);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(r->updates, 0);
  o->SetActive(true);
  // Activation runs both held-back hooks at once, without a frame. Start still waits for the next
  // one.
  EXPECT_EQ(events, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  world.Frame(1.0 / 60);
  EXPECT_TRUE(Has("A.Start"));
  o->SetActive(false);
  EXPECT_TRUE(Has("A.OnDisable"));
}

TEST_F(FrameTest, RemovalHappensAtTheEndOfTheFrame) {
  Object* o = world.CreateObject("A");
  Object* child = world.CreateObject("B", o);
  child->AddComponent<Recorder>();
  // Handles are taken while the objects exist, because after the frame the raw pointers o and
  // child may no longer be followed.
  Handle<Object> h(o), hc(child);
  world.Destroy(o);
  // Destroy only marks the object. It stays alive, with its removal pending, until the frame ends.
  EXPECT_TRUE(h.alive());
  EXPECT_TRUE(o->removalPending());
  world.Frame(1.0 / 60);
  EXPECT_FALSE(h.alive());
  EXPECT_FALSE(hc.alive());
  // The child was not destroyed by name; it goes with its parent, and is disabled before it is
  // destroyed.
  EXPECT_LT(IndexOf("B.OnDisable"), IndexOf("B.OnDestroy"));
  EXPECT_EQ(world.FindByPath("A"), nullptr);
}

TEST_F(FrameTest, HandlesReadTrueWhileTheSlotTableGrowsAndItsSlotsAreReused) {
  // Thousands of objects move the table of slots in memory several times over.
  std::vector<Handle<Object>> first;
  for (int i = 0; i < 5000; ++i) first.emplace_back(world.CreateObject("A" + std::to_string(i)));
  // Removes the even indexes, 2500 of 5000 objects, so the odd ones must still read as alive
  // below.
  for (std::size_t i = 0; i < first.size(); i += 2) world.Destroy(first[i].get());
  world.Frame(1.0 / 60);
  std::vector<Handle<Object>> second;
  // The 5000 new objects outnumber the 2500 removed ones, so there are enough to take every freed
  // slot and still need more.
  for (int i = 0; i < 5000; ++i) second.emplace_back(world.CreateObject("B" + std::to_string(i)));
  for (std::size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(first[i].alive(), i % 2 == 1) << "object " << i << ", its slot reused or not";
  for (const Handle<Object>& h : second) ASSERT_TRUE(h.alive());
  EXPECT_FALSE(Handle<Object>().alive());
}

TEST_F(FrameTest, DelayedRemovalCountsGameTime) {
  Handle<Object> h(world.CreateObject("A"));
  world.Destroy(h.get(), 0.5f);
  world.time().timeScale = 0;
  // Sixty frames of 0.1 s are 6 s of real time but no game time at scale 0, so the 0.5 s delay
  // does not move.
  for (int i = 0; i < 60; ++i) world.Frame(0.1);
  EXPECT_TRUE(h.alive());
  world.time().timeScale = 1;
  // Four frames make 0.4 s of game time, short of 0.5 s; the fifth reaches it and the object goes.
  for (int i = 0; i < 4; ++i) world.Frame(0.1);
  EXPECT_TRUE(h.alive());
  world.Frame(0.1);
  EXPECT_FALSE(h.alive());
}

struct StubScenes {
  int loads = 0;
  SceneLoader Loader() {
    // The pair holds a check for known names and a builder. The builder captures this, so the
    // StubScenes object must live as long as the world may load scenes.
    return {[](const std::string& n) { return n == "One" || n == "Two"; },
            [this](World& w, const std::string& n) {
              ++loads;
              Object* root = w.CreateObjectForBuild(n + "Root", nullptr);
              root->AddComponent<Recorder>();
              w.FinishBuild(root);
              return true;
            }};
  }
};

TEST_F(FrameTest, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
  StubScenes scenes;
  world.SetSceneLoader(scenes.Loader());
  // LoadSceneNow has built the scene by the time it returns, unlike LoadScene below, which waits
  // for the end of the frame.
  ASSERT_TRUE(world.LoadSceneNow("One"));
  Object* keeper = world.CreateObject("Keeper");
  world.DontDestroyOnLoad(keeper);
  Handle<Object> oneRoot(world.FindByPath("OneRoot"));
  ASSERT_TRUE(oneRoot.alive());

  world.Frame(1.0 / 60);
  world.LoadScene("Two");
  EXPECT_EQ(world.activeSceneName(), "One");  // not before the end of the frame
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeSceneName(), "Two");
  EXPECT_FALSE(oneRoot.alive());
  EXPECT_TRUE(Has("OneRoot.OnDestroy"));
  EXPECT_NE(world.FindByPath("Keeper"), nullptr);
  EXPECT_NE(world.FindByPath("TwoRoot"), nullptr);
  // The new scene's start hooks run before its first frame step.
  EXPECT_FALSE(Has("TwoRoot.Start"));
  world.Frame(1.0 / 60);
  EXPECT_TRUE(Has("TwoRoot.Start"));

  // An unknown scene keeps the current one.
  world.LoadScene("Nowhere");
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeSceneName(), "Two");
  EXPECT_NE(world.FindByPath("TwoRoot"), nullptr);
}

TEST_F(FrameTest, PhysicsStepsPerFrameFollowGameTime) {
  struct Case {
    double frame;
    float scale;
    int frames;
    int steps;
  };
  // The step is 0.02 s, so steps are game time divided by 0.02, rounded down: 60 frames of 1/60 s
  // give 1 s and 50 steps, and the stall gives 0.333 / 0.02 = 16.67, so 16. Frames shorter than a
  // step carry their time over to the next.
  const Case cases[] = {
      {0.02, 1, 10, 10},   {1.0 / 60, 1, 60, 50},
      {0.05, 1, 2, 5},     {1.0, 1, 1, 16},  // a stall counts only 1/3 s of game time
      {0.02, 0.5f, 10, 5}, {0.1, 0, 10, 0},
  };
  for (const Case& c : cases) {
    // A new world for each row, so time left over from one row cannot add a step to the next.
    World w;
    auto* r = w.CreateObject("A")->AddComponent<Recorder>();
    w.time().timeScale = c.scale;
    for (int i = 0; i < c.frames; ++i) w.Frame(c.frame);
    EXPECT_EQ(r->fixedUpdates, c.steps) << "frame " << c.frame << " scale " << c.scale;
    EXPECT_EQ(static_cast<int>(w.time().physicsSteps), c.steps);
  }
}

TEST_F(FrameTest, StepHooksReachEveryClassThatDefinesThemInCreationOrder) {
  // Enough removals first that the frame's lists of components are compacted.
  std::vector<Object*> gone;
  for (int i = 0; i < 600; ++i) {
    Object* o = world.CreateObject("gone" + std::to_string(i));
    o->AddComponent<Quiet>();
    o->AddComponent<TickInherited>();
    gone.push_back(o);
  }
  world.CreateObject("A")->AddComponent<TickInherited>();
  Object* b = world.CreateObject("B");
  b->AddComponent<Quiet>();
  ASSERT_NE(b->AddComponent("TestTickPrivate"), nullptr);
  world.CreateObject("C")->AddComponent<TickUpdateOnly>();
  world.CreateObject("D")->AddComponent<TickPrivate>();
  for (Object* o : gone) world.Destroy(o);
  world.Frame(0.02);  // starts them; the removals go at its end
  // One component on A, two on B and one each on C and D.
  ASSERT_EQ(world.componentCount(), 5u);
  events.clear();

  world.Frame(0.02);  // one fixed step, then the frame step
  // All fixed steps come before any frame step, each group in creation order. C has no fixed hook
  // and Quiet has neither, so they leave no entry.
  EXPECT_EQ(events, (std::vector<std::string>{"A.F", "B.F", "D.F", "A.U", "B.U", "C.U", "D.U"}));

  // Removals after the compaction find their places.
  world.Destroy(world.FindByPath("A"));
  world.Destroy(world.FindByPath("C"));
  world.Frame(0.02);
  events.clear();
  world.Frame(0.02);
  EXPECT_EQ(events, (std::vector<std::string>{"B.F", "D.F", "B.U", "D.U"}));
}

TEST_F(FrameTest, DelayedCallRunsTheNamedOperationInGameTime) {
  auto* r = world.CreateObject("A")->AddComponent<Recorder>();
  // After five frames of 0.02 s, nominally 0.1 s, the call has not yet run; the sixth frame brings
  // it.
  r->Invoke("Ping", 0.1f);
  // No operation has this name, so the call ends as a log line quoting it, and Ping still runs.
  r->Invoke("Nope", 0.0f);
  for (int i = 0; i < 5; ++i) world.Frame(0.02);
  EXPECT_FALSE(Has("A.Ping"));
  world.Frame(0.02);
  EXPECT_TRUE(Has("A.Ping"));
  EXPECT_TRUE(std::any_of(Log::Lines().begin(), Log::Lines().end(), [](const std::string& l) {
    return l.find("'Nope'") != std::string::npos;
  }));
}

TEST_F(FrameTest, FindByPathAndFindObjectOfType) {
  Object* ui = world.CreateObject("GameplayUI");
  Object* pause = world.CreateObject("PauseWindow", ui);
  Object* resume = world.CreateObject("Resume", pause);
  EXPECT_EQ(world.FindByPath("GameplayUI/PauseWindow/Resume"), resume);
  EXPECT_EQ(world.FindByPath("Resume"), resume);
  // A bare name finds an object at any depth, but a path must name every level: this one leaves
  // out PauseWindow.
  EXPECT_EQ(world.FindByPath("GameplayUI/Resume"), nullptr);
  EXPECT_EQ(resume->path(), "GameplayUI/PauseWindow/Resume");

  auto* r = resume->AddComponent<Recorder>();
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), r);
  // Only the parent is switched off, yet the search passes over the component beneath it unless
  // true asks for inactive ones too.
  pause->SetActive(false);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(true), r);
}

}  // namespace
