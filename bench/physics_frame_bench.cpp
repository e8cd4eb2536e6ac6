// Cost of one engine frame of a busy play scene, against Box2D stepping the same bodies alone.
//
// Scene: 200 kinematic box triggers that a small component moves left in every frame step
// (wrapping round, like the scrolling sky) and 50 dynamic circle triggers falling through them
// under gravity (recycled to the top, like a stream of droppings).
//
// BM_FullFrame runs World::Frame(0.02): the frame time equals the fixed step, so every frame
// runs exactly one physics step (plus the frame's start, frame-step hooks, routines and the
// rest of the frame loop). BM_BareBox2D builds the same 250 bodies in a bare b2World, moves the
// kinematic ones by a velocity (Box2D's own way), wraps and recycles them the same way, and
// counts begin-contacts in a listener; one iteration is one b2World::Step of 0.02 s. Both
// report contacts per step so the two scenes can be seen to do the same work.
// Goal: BM_FullFrame costs at most 3x BM_BareBox2D.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace {

constexpr int kMovers = 200;
constexpr int kFallers = 50;
constexpr float kStep = 0.02f;
constexpr float kMoverSpeed = 3;
constexpr float kLeftEdge = -20;
constexpr float kWidth = 40;
constexpr float kBottom = -10;
constexpr float kTop = 10;
constexpr int kWarmUpSteps = 200;

eng::Vec2 MoverStart(int i) {
  return {kLeftEdge + (i % 20) * 2.0f, -9 + (i / 20) * 2.0f};
}
eng::Vec2 FallerStart(int j) {
  return {-19.5f + j * 0.8f, kTop - (j % 10) * 2.0f};
}

// Moves its object left at a fixed speed each frame, wrapping at the left edge.
class Mover : public eng::Component {
 public:
  void Update() override {
    eng::Vec3 p = transform().localPosition();
    p.x -= kMoverSpeed * world().time().deltaTime;
    if (p.x < kLeftEdge) p.x += kWidth;
    transform().setLocalPosition(p);
  }
};

// Counts the contacts of a falling body and puts it back at the top once it is through.
class Faller : public eng::Component {
 public:
  void Start() override { body = object().GetComponent<eng::Rigidbody2D>(); }
  void Update() override {
    eng::Vec3 p = transform().localPosition();
    if (p.y >= kBottom) return;
    p.y = kTop;
    transform().setLocalPosition(p);
    body->setVelocity({0, 0});
  }
  void OnTriggerEnter(eng::Collider&) override { ++*contacts; }
  eng::Rigidbody2D* body = nullptr;
  long* contacts = nullptr;
};

void BM_FullFrame(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  eng::World world;
  long contacts = 0;
  for (int i = 0; i < kMovers; ++i) {
    eng::Object* o = world.CreateObject("Mover");
    const eng::Vec2 p = MoverStart(i);
    o->transform().setLocalPosition({p.x, p.y, 0});
    o->AddComponent<eng::Rigidbody2D>()->setBodyType(eng::Rigidbody2D::BodyType::Kinematic);
    o->AddComponent<eng::BoxCollider2D>()->setSize({0.5f, 0.5f});
    o->AddComponent<Mover>();
  }
  for (int j = 0; j < kFallers; ++j) {
    eng::Object* o = world.CreateObject("Faller");
    const eng::Vec2 p = FallerStart(j);
    o->transform().setLocalPosition({p.x, p.y, 0});
    o->AddComponent<eng::Rigidbody2D>();
    o->AddComponent<eng::CircleCollider2D>()->setRadius(0.2f);
    o->AddComponent<Faller>()->contacts = &contacts;
  }
  for (int i = 0; i < kWarmUpSteps; ++i) world.Frame(kStep);
  const auto stepsBefore = world.time().physicsSteps;
  contacts = 0;
  for (auto _ : state) world.Frame(kStep);
  const double steps = static_cast<double>(world.time().physicsSteps - stepsBefore);
  if (steps != static_cast<double>(state.iterations()))
    state.SkipWithError("not one step per frame");
  // A contact is told to both objects; the faller side counts each once.
  state.counters["contacts/step"] = static_cast<double>(contacts) / steps;
  state.counters["bodies"] =
      static_cast<double>(world.subsystem<eng::PhysicsSystem>()->bodyCount());
}

class CountingListener : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { ++contacts; }
  long contacts = 0;
};

void BM_BareBox2D(benchmark::State& state) {
  b2World world(b2Vec2(0, eng::PhysicsSystem::kGravity));
  world.SetAllowSleeping(false);  // as the engine's world
  CountingListener listener;
  world.SetContactListener(&listener);
  std::vector<b2Body*> movers, fallers;
  b2FixtureDef fixture;
  fixture.isSensor = true;
  fixture.density = 0;
  b2PolygonShape box;
  box.SetAsBox(0.25f, 0.25f);
  b2CircleShape circle;
  circle.m_radius = 0.2f;
  for (int i = 0; i < kMovers; ++i) {
    b2BodyDef def;
    def.type = b2_kinematicBody;
    const eng::Vec2 p = MoverStart(i);
    def.position.Set(p.x, p.y);
    def.linearVelocity.Set(-kMoverSpeed, 0);
    b2Body* b = world.CreateBody(&def);
    fixture.shape = &box;
    b->CreateFixture(&fixture);
    movers.push_back(b);
  }
  for (int j = 0; j < kFallers; ++j) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    const eng::Vec2 p = FallerStart(j);
    def.position.Set(p.x, p.y);
    b2Body* b = world.CreateBody(&def);
    fixture.shape = &circle;
    b->CreateFixture(&fixture);
    b2MassData mass{1, b2Vec2(0, 0), 0.5f * 0.2f * 0.2f};
    b->SetMassData(&mass);
    fallers.push_back(b);
  }
  auto step = [&] {
    world.Step(kStep, eng::PhysicsSystem::kVelocityIterations,
               eng::PhysicsSystem::kPositionIterations);
    for (b2Body* b : movers)
      if (b->GetPosition().x < kLeftEdge) b->SetTransform(b->GetPosition() + b2Vec2(kWidth, 0), 0);
    for (b2Body* b : fallers) {
      if (b->GetPosition().y >= kBottom) continue;
      b->SetTransform(b2Vec2(b->GetPosition().x, kTop), 0);
      b->SetLinearVelocity(b2Vec2(0, 0));
    }
  };
  for (int i = 0; i < kWarmUpSteps; ++i) step();
  listener.contacts = 0;
  for (auto _ : state) step();
  state.counters["contacts/step"] =
      static_cast<double>(listener.contacts) / static_cast<double>(state.iterations());
  state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
}

BENCHMARK(BM_FullFrame);
BENCHMARK(BM_BareBox2D);

}  // namespace

BENCHMARK_MAIN();
