// Value helpers: hooks, handles, random draws, curves, transforms, singletons, instantiation.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "engine/core/curve.h"
#include "engine/core/hook.h"
#include "engine/core/random.h"
#include "engine/core/singleton.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// Each handler pushes its own number, so the log shows which handlers ran and in what order. The
// log pointer must be set before a hook is invoked, and hook as well for RemoveBAndAddA.
class Listener : public Component {
 public:
  std::vector<int>* log = nullptr;
  Hook<>* hook = nullptr;
  void OnA() { log->push_back(1); }
  void OnB() { log->push_back(2); }
  // Changes the hook from inside its own Invoke, the case the snapshot is there for.
  void RemoveBAndAddA() {
    log->push_back(3);
    hook->Remove(this, &Listener::OnB);
    hook->Add(this, &Listener::OnA);
  }
  void OnInt(int v) { log->push_back(v); }
};

TEST(Hook, DuplicatesRemoveLastAndSnapshot) {
  World w;
  std::vector<int> log;
  Hook<> hook;
  auto* l = w.CreateObject("L")->AddComponent<Listener>();
  l->log = &log;
  l->hook = &hook;
  hook.Add(l, &Listener::OnA);
  hook.Add(l, &Listener::OnB);
  hook.Add(l, &Listener::OnA);
  hook.Remove(l, &Listener::OnA);  // the last OnA goes, the first stays
  hook.Invoke();
  // Had the first OnA gone instead, the order would be 2, 1.
  EXPECT_EQ(log, (std::vector<int>{1, 2}));

  log.clear();
  hook.Add(l, &Listener::RemoveBAndAddA);
  hook.Invoke();  // the snapshot still calls OnB and not the OnA added meanwhile
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  log.clear();
  hook.Invoke();
  // The list is now OnA, RemoveBAndAddA, OnA. Removing OnB again finds nothing and does no harm,
  // and the further OnA added during this call is not run by it.
  EXPECT_EQ(log, (std::vector<int>{1, 3, 1}));

  Hook<int> intHook;
  intHook.Add(l, &Listener::OnInt);
  intHook.Invoke(42);
  EXPECT_EQ(log.back(), 42);
}

TEST(Hook, HandlersOfRemovedObjectsAreSkippedAndDropped) {
  World w;
  std::vector<int> log;
  Hook<> hook;
  Object* o = w.CreateObject("L");
  auto* l = o->AddComponent<Listener>();
  l->log = &log;
  hook.Add(l, &Listener::OnA);
  w.Destroy(o);
  w.Frame(0.02);
  // The listener is gone by now, so l must not be called; afterwards the hook holds no entry for
  // it.
  hook.Invoke();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(hook.empty());
}

TEST(Handle, TellsWhenItsTargetIsGone) {
  World w;
  Object* o = w.CreateObject("A");
  Handle<Object> h(o), empty;
  EXPECT_TRUE(h.alive());
  EXPECT_FALSE(empty.alive());
  w.Destroy(o);
  w.Frame(0.02);
  EXPECT_FALSE(h.alive());
  // A dead handle gives null rather than the old address, so callers can test the pointer alone.
  EXPECT_EQ(h.get(), nullptr);
  // A new object reusing the slot is not mistaken for the old one.
  Object* again = w.CreateObject("B");
  EXPECT_FALSE(h.alive());
  EXPECT_TRUE(Handle<Object>(again).alive());
}

TEST(Random, BoundsFollowTheGameRules) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // Whole-number ranges leave out the upper bound: Range(0, 3) gives 0, 1 or 2, and the set must
    // end up holding all three.
    const int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 3u);
  // An empty range and a reversed one both return the first argument.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 2000; ++i) {
    // Unlike the whole-number form, the float range may return its upper bound.
    const float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  // Two generators with the same seed must give the same draws in the same order.
  Random a(99), b(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(Curve, EvaluatesHermiteAndClampsAtTheEnds) {
  // Runs from value 0 at time 0 to value 10 at time 2, so time 1 gives 5; times -1 and 3 take the
  // end values 0 and 10.
  const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
  // With flat tangents the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, where a
  // straight line would give 0.25.
  const AnimationCurve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  const AnimationCurve empty;
  struct Case {
    const AnimationCurve* c;
    float t, v;
  };
  const Case cases[] = {{&line, -1, 0},           {&line, 0, 0},  {&line, 1, 5},
                        {&line, 2, 10},           {&line, 3, 10}, {&ease, 0.5f, 0.5f},
                        {&ease, 0.25f, 0.15625f}, {&empty, 1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(c.c->Evaluate(c.t), c.v, 1e-5) << "t=" << c.t;
  // An infinite tangent between two keys makes a step: the value stays 1 right up to the second
  // key instead of blending towards 2.
  const AnimationCurve stepped({{0, 1, 0, INFINITY}, {1, 2, 0, 0}});
  EXPECT_FLOAT_EQ(stepped.Evaluate(0.9f), 1);
}

TEST(Transform, WorldValuesGoThroughParentsAndEulerRoundTrips) {
  World w;
  Object* p = w.CreateObject("P");
  Object* c = w.CreateObject("C", p);
  p->transform().setLocalPosition({10, 0, 0});
  p->transform().setLocalEulerAngles({0, 0, 90});
  p->transform().setLocalScale({2, 2, 1});
  c->transform().setLocalPosition({1, 0, 0});
  // Scale comes first, then turn, then move: (1,0,0) becomes (2,0,0), the 90 degree turn about z
  // makes it (0,2,0), and the parent's position makes it (10,2,0).
  const Vec3 wp = c->transform().position();
  EXPECT_NEAR(wp.x, 10, 1e-5);
  EXPECT_NEAR(wp.y, 2, 1e-5);
  // Takes a world position, so it has to be turned into a local one through the parent's scale,
  // turn and offset before it is stored.
  c->transform().setPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c->transform().position()), 0, 1e-5);
  // The child has no turn of its own; the 90 degrees are its parent's.
  EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-3);

  const Vec3 angles[] = {{0, 0, 45}, {30, 0, 0}, {0, 60, 0}, {10, 20, 30}, {0, 0, 350}};
  for (const Vec3& a : angles) {
    const Vec3 back = EulerDegreesFromQuat(QuatFromEulerDegrees(a));
    const Quat q1 = QuatFromEulerDegrees(a), q2 = QuatFromEulerDegrees(back);
    // Rotations are compared, not angles, since different angle triples can mean the same turn.
    // The absolute value is needed because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(q1, q2)), 1, 1e-5) << a.x << "," << a.y << "," << a.z;
  }
  // Angles come back counted upwards from 0, so -10 reads as 350.
  EXPECT_NEAR(EulerDegreesFromQuat(QuatFromEulerDegrees({0, 0, -10})).z, 350, 1e-3);
  // A turn about z alone gives exactly the bits of the full y * x * z product, signs of zero
  // included, so a replay's numbers never depend on which way it was worked out.
  const auto bits = [](const Quat& q) {
    return std::array<std::uint32_t, 4>{
        std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
        std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
  };
  // Covers two full turns each way in steps of 0.07 degrees. Counting in whole hundredths keeps
  // rounding errors from piling up over the loop.
  for (int hundredths = -72000; hundredths <= 72000; hundredths += 7) {
    const float z = static_cast<float>(hundredths) / 100;
    const float rz = glm::radians(z);
    const Quat full = glm::angleAxis(0.0f, Vec3(0, 1, 0)) * glm::angleAxis(0.0f, Vec3(1, 0, 0)) *
                      glm::angleAxis(rz, Vec3(0, 0, 1));
    ASSERT_EQ(bits(QuatFromEulerDegrees({0, 0, z})), bits(full)) << z << " degrees";
  }

  // Re-parenting keeps the world position.
  Object* other = w.CreateObject("O");
  other->transform().setLocalPosition({-5, 3, 0});
  c->transform().setPosition({1, 1, 0});
  c->SetParent(other);
  EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(1, 1, 0)), 0, 1e-5);
}

// World values straight from the local ones up the chain, worked out afresh every time.
Mat4 FreshMatrix(const Object* o) {
  // The parent's matrix stands on the left, so the local one is applied to a point first. Swapping
  // them would give a different result once a parent turns or scales.
  const Mat4 local = o->transform().localMatrix();
  return o->parent() ? FreshMatrix(o->parent()) * local : local;
}
Quat FreshRotation(const Object* o) {
  const Quat local = o->transform().localRotation();
  return o->parent() ? FreshRotation(o->parent()) * local : local;
}
// Multiplies axis by axis and takes no account of turns between the levels, which is why it is
// checked against lossyScale and not against the matrix.
Vec3 FreshScale(const Object* o) {
  const Vec3 local = o->transform().localScale();
  return o->parent() ? FreshScale(o->parent()) * local : local;
}

TEST(Transform, KeptWorldValuesFollowEveryChangeUpTheChain) {
  World w;
  Object* g = w.CreateObject("G");
  Object* p = w.CreateObject("P", g);
  Object* c = w.CreateObject("C", p);
  Object* other = w.CreateObject("O");
  other->transform().setLocalPosition({-5, 3, 1});
  other->transform().setLocalEulerAngles({0, 0, 30});
  g->transform().setLocalPosition({1, 2, 0});
  p->transform().setLocalScale({2, 0.5f, 1});
  c->transform().setLocalPosition({0.5f, -1, 2});
  struct Change {
    const char* name;
    // A plain function pointer, so the lambdas below may capture nothing and get all four objects
    // as arguments.
    void (*apply)(Object* g, Object* p, Object* c, Object* other);
  };
  // The rows build on each other, since the same objects go through all of them. The new
  // grandparent's turn only reaches p because the row before moved p under other, and the child
  // leaves the chain last.
  const Change changes[] = {
      {"grandparent moves",
       [](Object* g, Object*, Object*, Object*) {
         g->transform().setLocalPosition({4, -1, 0});
       }},
      {"grandparent turns",
       [](Object* g, Object*, Object*, Object*) {
         g->transform().setLocalEulerAngles({0, 0, 75});
       }},
      {"grandparent grows",
       [](Object* g, Object*, Object*, Object*) {
         g->transform().setLocalScale({3, 3, 1});
       }},
      {"grandparent moved in world space",
       [](Object* g, Object*, Object*, Object*) {
         g->transform().Translate({0, 2, 0});
       }},
      {"parent rotates",
       [](Object*, Object* p, Object*, Object*) {
         p->transform().Rotate({0, 0, 15});
       }},
      {"parent placed in the world",
       [](Object*, Object* p, Object*, Object*) {
         p->transform().setPosition({7, 7, 0});
       }},
      {"parent turned in the world",
       [](Object*, Object* p, Object*, Object*) {
         p->transform().setEulerAngles({0, 0, 200});
       }},
      {"child shrinks",
       [](Object*, Object*, Object* c, Object*) {
         c->transform().setLocalScale({0.25f, 0.25f, 1});
       }},
      {"parent moves to another parent",
       [](Object*, Object* p, Object*, Object* other) { p->SetParent(other, false); }},
      {"new grandparent turns",
       [](Object*, Object*, Object*, Object* other) {
         other->transform().setLocalRotation(QuatFromEulerDegrees({0, 0, -40}));
       }},
      {"child becomes a root",
       [](Object*, Object*, Object* c, Object*) { c->SetParent(nullptr, false); }},
  };
  for (const Change& change : changes) {
    // Every world value read first, so that each is kept when the change comes.
    for (Object* o : {g, p, c, other}) {
      (void)o->transform().position();
      (void)o->transform().rotation();
      (void)o->transform().lossyScale();
      (void)o->transform().localToWorld();
      (void)o->transform().InverseTransformPoint({1, 1, 1});
    }
    // Only the changed object is touched, so a descendant that still holds a value read above must
    // notice the change by itself.
    change.apply(g, p, c, other);
    for (Object* o : {g, p, c}) {
      SCOPED_TRACE(std::string(change.name) + ", " + o->name());
      const Vec3 local = o->transform().localPosition();
      // The fourth coordinate of 1 makes the parent's offset count. A root's local position
      // already is its world position.
      const Vec3 fresh =
          o->parent() ? Vec3(FreshMatrix(o->parent()) * glm::vec4(local, 1.0f)) : local;
      // These comparisons are exact, with no tolerance, so the kept values must be worked out in
      // the same order of operations as the fresh ones.
      EXPECT_EQ(o->transform().position(), fresh);
      EXPECT_EQ(o->transform().rotation(), FreshRotation(o));
      EXPECT_EQ(o->transform().lossyScale(), FreshScale(o));
      EXPECT_EQ(o->transform().localToWorld(), FreshMatrix(o));
      const Vec3 probe(3, -2, 0.5f);
      EXPECT_EQ(o->transform().InverseTransformPoint(probe),
                Vec3(glm::inverse(FreshMatrix(o)) * glm::vec4(probe, 1.0f)));
    }
  }
  // A chain scaled to nothing has no inverse: a point is only moved by the offset, and the
  // scale coming back gives the true inverse again.
  // (The parent now hangs under `other`.)
  other->transform().setLocalScale({0, 0, 1});
  // The zero scale is on the parent's side, so p still has a world position to measure the offset
  // from.
  const Vec3 at = p->transform().position();
  EXPECT_LT(glm::distance(p->transform().InverseTransformPoint(at + Vec3(1, 2, 0)), Vec3(1, 2, 0)),
            1e-5f);
  other->transform().setLocalScale({2, 2, 1});
  // To world space and back returns the starting point only if the inverse was worked out again
  // after the zero scale.
  const Vec3 back = p->transform().InverseTransformPoint(p->transform().TransformPoint({1, 0, 0}));
  EXPECT_LT(glm::distance(back, Vec3(1, 0, 0)), 1e-5f);
}

class Solo : public Component, public Singleton<Solo> {};

TEST(Singleton, FindsTheObjectAgainWhenTheCachedOneIsGone) {
  World w;
  // With no Solo in any object, the lookup gives null and does not create one.
  EXPECT_EQ(Solo::Instance(), nullptr);
  Object* a = w.CreateObject("A");
  Solo* first = a->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance(), first);
  w.Destroy(a);
  w.Frame(0.02);
  // The first Solo was found through Instance() and then removed, so a remembered pointer would
  // now be stale; the lookup has to end at the new one.
  Solo* second = w.CreateObject("B")->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance(), second);
}

// A template made in code: one object with a component whose creation hook counts.
class Counting : public Component {
 public:
  // Static because Instantiate makes the component itself and the test holds no pointer to it. It
  // lasts for the whole run, so a test must reset it before counting.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};
class CodeTemplate : public Template {
 public:
  const std::string& name() const override { return name_; }
  // Only creates the object and attaches the component; the caller gets it back without
  // FinishBuild having been called here.
  Object* Build(World& w, Object* parent) const override {
    Object* o = w.CreateObjectForBuild(name_, parent);
    o->AddComponent<Counting>();
    return o;
  }
  std::string name_ = "Bullet";
};

TEST(Instantiate, RunsCreationHooksAtOnceAndNamesTheCopy) {
  World w;
  auto t = std::make_shared<CodeTemplate>();
  Counting::awakes = 0;
  // The quaternion is written w first, so 1, 0, 0, 0 means no turn.
  Object* copy = w.Instantiate(t, Vec3(1, 2, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Counting::awakes, 1);
  EXPECT_EQ(copy->name(), "Bullet(Clone)");
  EXPECT_FLOAT_EQ(copy->transform().position().y, 2);
  // A null template gives a null object, so the caller must check the result.
  EXPECT_EQ(w.Instantiate(nullptr), nullptr);
}

}  // namespace

#include <thread>

#include "engine/core/dispatcher.h"

namespace {
TEST(Dispatcher, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
  World w;
  // A default thread id belongs to no running thread, so it stands for "has not run yet".
  std::thread::id ranOn;
  std::thread poster(
      [&] { MainThreadDispatcher::Get().Post([&] { ranOn = std::this_thread::get_id(); }); });
  // Joining first makes sure the work is already posted, so an unset id below means that it is
  // waiting for a frame.
  poster.join();
  EXPECT_EQ(ranOn, std::thread::id());
  w.Frame(0.02);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(MainThreadDispatcher::Get().pending(), 0u);
}
}  // namespace

namespace {
TEST(Dispatcher, WaitIdleWaitsForBackgroundWorkToPostItsAnswer) {
  World w;
  bool answered = false;
  auto& d = MainThreadDispatcher::Get();
  // The token is taken while the lambda is being made, on this thread, so the work counts as in
  // flight before the worker starts. The lambda is mutable because reset() changes the token it
  // holds.
  std::thread worker([&d, &answered, token = d.BeginWork()]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.Post([&answered] { answered = true; });
    // Must come after Post: if the token went first, WaitIdle could return before the answer was
    // queued, and the next frame would miss it.
    token.reset();
  });
  // The worker sleeps for 50 ms before it lets go of its token, which leaves time to see the count
  // at 1.
  EXPECT_EQ(d.workInFlight(), 1);
  EXPECT_TRUE(d.WaitIdle(5.0));
  w.Frame(0.02);
  EXPECT_TRUE(answered);
  worker.join();
  // With nothing in flight, even a wait of zero succeeds.
  EXPECT_TRUE(d.WaitIdle(0));
}

TEST(Dispatcher, ACapHoldsLaterAnswersBackInPostingOrderAndTheCountSaysWhatRan) {
  World w;
  auto& d = MainThreadDispatcher::Get();
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) d.Post([&ran, i] { ran.push_back(i); });
  // The dispatcher is shared and its count runs on across tests, so only the difference from here
  // means anything.
  const std::size_t before = d.drained();
  d.SetDrainCap(0);
  w.Frame(0.02);
  EXPECT_TRUE(ran.empty());
  // Of the three held answers, the first two posted run and the third stays queued for a later
  // frame.
  d.SetDrainCap(2);
  w.Frame(0.02);
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  // No value means no cap. It also leaves the shared dispatcher uncapped for whatever uses it
  // next.
  d.SetDrainCap(std::nullopt);
  w.Frame(0.02);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(d.drained() - before, 3u);
}
}  // namespace
