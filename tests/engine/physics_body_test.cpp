// Rigid body motion through the frame: forces, impulses, drag, gravity, mass, turns, content
// values.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/core/type_registry.h"
#include "engine/physics/capsule_collider_2d.h"
#include "tests/engine/physics_test_scene.h"

using namespace eng;
using namespace physics_test;

namespace {

constexpr float kDt = static_cast<float>(kStep);

class PhysicsBodyTest : public ::testing::Test, public Scene {
 protected:
  // A dynamic body with a circle collider, weightless unless told otherwise.
  Rigidbody2D* MakeBody(Vec2 pos = {0, 0}, float mass = 1) {
    Object* o = Ball("Body", pos);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->setMass(mass);
    return rb;
  }
  static bool SetField(Component& c, const char* field, const Json& value, PlainReader& reader) {
    return c.type()->field(field)->set(c, value, reader);
  }
};

TEST_F(PhysicsBodyTest, ForceActsForOneStepWhileAnImpulseActsAtOnce) {
  Rigidbody2D* pushed = MakeBody({0, 0}, 2);
  Rigidbody2D* kicked = MakeBody({0, 5}, 2);
  pushed->AddForce({10, 0});
  kicked->AddImpulse({10, 0});
  EXPECT_FLOAT_EQ(pushed->velocity().x, 0);
  EXPECT_FLOAT_EQ(kicked->velocity().x, 5);  // J / m, before any step
  Frames(1);
  EXPECT_NEAR(pushed->velocity().x, 10 / 2.0f * kDt, 1e-6f);
  EXPECT_NEAR(XY(&pushed->object()).x, 10 / 2.0f * kDt * kDt, 1e-6f);
  Frames(5);
  EXPECT_NEAR(pushed->velocity().x, 10 / 2.0f * kDt, 1e-6f);  // no force left after its step
  EXPECT_FLOAT_EQ(kicked->velocity().x, 5);
}

TEST_F(PhysicsBodyTest, ForceAddedInAFrameWithoutAStepWaitsForTheNextStep) {
  Rigidbody2D* rb = MakeBody();
  Frames(1);
  rb->AddForce({0, 4});
  world.Frame(0.01);  // half a step: no step runs
  EXPECT_FLOAT_EQ(rb->velocity().y, 0);
  world.Frame(0.01);
  EXPECT_NEAR(rb->velocity().y, 4 * kDt, 1e-6f);
}

TEST_F(PhysicsBodyTest, LinearDragSlowsByOneOverOnePlusDtTimesDragEachStep) {
  Rigidbody2D* rb = MakeBody();
  rb->setLinearDrag(2);
  rb->setVelocity({10, 0});
  Frames(10);
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 / (1 + kDt * 2), 10.0f), 1e-4f);
}

TEST_F(PhysicsBodyTest, GravityFollowsTheGravityScale) {
  for (float scale : {0.0f, 1.0f, 2.5f}) {
    SCOPED_TRACE(scale);
    Rigidbody2D* rb = MakeBody({scale * 10, 0});
    rb->setGravityScale(scale);
    Frames(10);
    EXPECT_NEAR(rb->velocity().y, -9.81f * scale * 10 * kDt, 1e-4f);
    // Semi-implicit steps: the position moves by the velocity after each step's change.
    EXPECT_NEAR(XY(&rb->object()).y, -9.81f * scale * kDt * kDt * 55, 1e-4f);
    world.DestroyImmediate(&rb->object());
  }
}

// The bird hangs with gravity 0 through the count-down; its gravity must bite the moment it is
// given back, however long it hung (a sleeping body would ignore it).
TEST_F(PhysicsBodyTest, BodyLeftHangingFallsAsSoonAsGravityReturns) {
  Rigidbody2D* rb = MakeBody();
  Frames(150);
  rb->setGravityScale(1);
  Frames(1);
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt, 1e-5f);
}

TEST_F(PhysicsBodyTest, MassHoldsWhenCollidersComeAndGo) {
  Rigidbody2D* rb = MakeBody({0, 0}, 4);
  auto* extra = Box(&rb->object(), {3, 3});  // a big outline must not make the body heavier
  rb->object().GetComponent<CircleCollider2D>()->SetEnabled(false);
  extra->SetEnabled(false);  // no outline left at all
  rb->AddForce({8, 0});
  Frames(1);
  EXPECT_NEAR(rb->velocity().x, 8 / 4.0f * kDt, 1e-6f);
  extra->SetEnabled(true);
  rb->AddForce({8, 0});
  Frames(1);
  EXPECT_NEAR(rb->velocity().x, 2 * 8 / 4.0f * kDt, 1e-6f);
}

TEST_F(PhysicsBodyTest, TurnsAreInDegreesAndWrittenBackKeepingDepthAndFlip) {
  Rigidbody2D* rb = MakeBody();
  Transform& t = rb->object().transform();
  t.setPosition({0, 0, 5});
  t.setEulerAngles({0, 180, 0});  // a sprite flipped to face left
  rb->SetRotation(90);
  EXPECT_FLOAT_EQ(rb->rotation(), 90);
  EXPECT_NEAR(t.eulerAngles().z, 90, 1e-3f);
  rb->setAngularDrag(0);
  rb->setAngularVelocity(90);
  rb->setVelocity({1, 0});
  Frames(10);
  EXPECT_NEAR(rb->rotation(), 90 + 90 * 10 * kDt, 1e-3f);
  EXPECT_NEAR(t.eulerAngles().z, 108, 1e-3f);
  EXPECT_NEAR(t.eulerAngles().y, 180, 1e-3f);
  EXPECT_FLOAT_EQ(t.position().z, 5);
  EXPECT_NEAR(t.position().x, 10 * kDt, 1e-5f);
}

TEST_F(PhysicsBodyTest, CodeMovesOfADynamicBodyArePushedAndVelocityKept) {
  Rigidbody2D* rb = MakeBody();
  rb->setVelocity({0, 1});
  Frames(1);
  rb->object().transform().setPosition({7, -3, 0});
  Frames(1);
  EXPECT_NEAR(XY(&rb->object()).x, 7, 1e-5f);
  EXPECT_NEAR(XY(&rb->object()).y, -3 + kDt, 1e-5f);
  rb->MovePosition({1, 1});
  EXPECT_NEAR(XY(&rb->object()).x, 1, 1e-6f);
  Frames(1);
  EXPECT_NEAR(rb->position().y, 1 + kDt, 1e-5f);
}

TEST_F(PhysicsBodyTest, KinematicBodyMovesByItsVelocityAndItsTransformFollows) {
  Object* o = Body("Plane", {0, 0}, BodyType::Kinematic);
  Box(o, {1, 1});
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->setVelocity({-5, 0});
  rb->AddForce({1000, 0});  // kinematic bodies ignore forces
  Frames(10);
  EXPECT_NEAR(XY(o).x, -1, 1e-4f);
}

// A kinematic body that only code has moved for a while answers at once when it is given
// motion of its own, and stops dead when that motion is taken away.
TEST_F(PhysicsBodyTest, KinematicBodyPlacedByCodeMovesAtOnceWhenGivenMotion) {
  struct Case {
    const char* name;
    void (*start)(Rigidbody2D&);
    Vec2 move;   // after one step
    float turn;  // degrees, after one step
  };
  const Case cases[] = {
      {"velocity",
       [](Rigidbody2D& rb) {
         rb.setVelocity({3, -1});
       },
       {3 * kDt, -kDt},
       0},
      {"spin", [](Rigidbody2D& rb) { rb.setAngularVelocity(90); }, {0, 0}, 90 * kDt},
      {"dynamic",
       [](Rigidbody2D& rb) {
         rb.setBodyType(BodyType::Dynamic);
         rb.setGravityScale(1);
       },
       {0, PhysicsSystem::kGravity * kDt * kDt},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    Object* o = s.Body("Plane", {0, 0}, BodyType::Kinematic);
    s.Box(o, {1, 1});
    auto* rb = o->GetComponent<Rigidbody2D>();
    for (int i = 1; i <= 5; ++i) {
      o->transform().setPosition({static_cast<float>(i), 2, 0});
      s.Frames(1);
    }
    ASSERT_NEAR(XY(o).x, 5, 1e-6f);
    c.start(*rb);
    s.Frames(1);
    EXPECT_NEAR(XY(o).x, 5 + c.move.x, 1e-5f);
    EXPECT_NEAR(XY(o).y, 2 + c.move.y, 1e-5f);
    EXPECT_NEAR(rb->rotation(), c.turn, 1e-4f);
  }

  Scene s;
  Object* o = s.Body("Plane", {0, 0}, BodyType::Kinematic);
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->setVelocity({5, 0});
  s.Frames(2);
  rb->setVelocity({0, 0});
  s.Frames(3);
  EXPECT_NEAR(XY(o).x, 2 * 5 * kDt, 1e-5f);
  rb->setVelocity({-5, 0});
  s.Frames(2);
  EXPECT_NEAR(XY(o).x, 0, 1e-5f);
}

TEST_F(PhysicsBodyTest, BodyAddedAfterItsColliderTakesTheColliderOver) {
  for (bool laterFrame : {false, true}) {
    SCOPED_TRACE(laterFrame);
    World w;
    Object* o = w.CreateObject("Drop");
    auto* c = o->AddComponent<CircleCollider2D>();
    if (laterFrame) w.Frame(kStep);
    auto& physics = w.EnsureSubsystem<PhysicsSystem>();
    ASSERT_EQ(physics.bodyCount(), 1u);  // its own static body for now
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(c->attachedRigidbody(), rb);
    EXPECT_EQ(physics.bodyCount(), 1u);
    for (int i = 0; i < 5; ++i) w.Frame(kStep);
    EXPECT_LT(o->transform().position().y, -0.01f);  // falls, and the collider with it
    EXPECT_TRUE(c->OverlapPoint({0, o->transform().position().y}));
  }
}

TEST_F(PhysicsBodyTest, RemovedBodyLeavesItsCollidersOnBodiesOfTheirOwn) {
  Rigidbody2D* rb = MakeBody();
  Object* o = &rb->object();
  auto* c = o->GetComponent<Collider>();
  world.Destroy(rb);
  Frames(1);
  EXPECT_EQ(o->GetComponent<Rigidbody2D>(), nullptr);
  EXPECT_TRUE(c->simulated());
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  EXPECT_EQ(physics().bodyCount(), 1u);
  world.Destroy(&c->object());
  Frames(1);
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(physics().colliderCount(), 0u);
}

// --- Content and dumps
// -----------------------------------------------------------------------------

TEST_F(PhysicsBodyTest, BodyTypeReadsNumbersAndNamesAndRefusesOthers) {
  Rigidbody2D* rb = MakeBody();
  struct Case {
    Json value;
    bool ok;
    BodyType expect;
  };
  const Case cases[] = {{"Kinematic", true, BodyType::Kinematic}, {2, true, BodyType::Static},
                        {"Dynamic", true, BodyType::Dynamic},     {1, true, BodyType::Kinematic},
                        {"Flying", false, BodyType::Kinematic},   {7, false, BodyType::Kinematic},
                        {"static", false, BodyType::Kinematic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    PlainReader reader;
    EXPECT_EQ(SetField(*rb, "bodyType", c.value, reader), c.ok);
    EXPECT_EQ(reader.errors.empty(), c.ok);
    EXPECT_EQ(rb->bodyType(), c.expect);
  }
  EXPECT_EQ(rb->type()->field("bodyType")->get(*rb), 1);
}

TEST_F(PhysicsBodyTest, BadValuesAreLoggedAndTheOldOnesKept) {
  Rigidbody2D* rb = MakeBody({0, 0}, 3);
  Object& o = rb->object();
  auto* capsule = o.AddComponent<CapsuleCollider2D>();
  struct Case {
    Component* target;
    const char* field;
    Json value;
    Json expect;
  };
  const Case cases[] = {
      {rb, "mass", 0, 3.0},          {rb, "mass", -1, 3.0},
      {rb, "linearDrag", -0.5, 0.0}, {rb, "angularDrag", -1, 0.05f},
      {capsule, "direction", 3, 0},  {o.GetComponent<CircleCollider2D>(), "radius", -0.75, 0.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    Log::Clear();
    PlainReader reader;
    SetField(*c.target, c.field, c.value, reader);
    EXPECT_EQ(c.target->type()->field(c.field)->get(*c.target), c.expect);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find(c.field), std::string::npos) << Log::Lines()[0];
    EXPECT_NE(Log::Lines()[0].find("Body"), std::string::npos) << "names the object";
  }
  Frames(2);  // and the physics runs on
  EXPECT_TRUE(rb->simulated());
}

TEST_F(PhysicsBodyTest, DumpShowsVelocityAndGravityScale) {
  Rigidbody2D* rb = MakeBody();
  rb->setGravityScale(0.5f);
  rb->setVelocity({3, 0});
  Frames(1);
  const Json dump = DumpWorld(world, 0);
  const Json& fields = dump["objects"][0]["components"]["Rigidbody2D"];
  EXPECT_EQ(fields["gravityScale"], 0.5);
  EXPECT_NEAR(fields["velocity"][0].get<float>(), 3, 1e-5f);
  EXPECT_NEAR(fields["velocity"][1].get<float>(), -9.81f * 0.5f * kDt, 1e-5f);
  EXPECT_TRUE(dump["objects"][0]["components"].contains("CircleCollider2D"));
}

TEST_F(PhysicsBodyTest, ContentValuesSetBeforeCreationReachTheBody) {
  // Content fills fields first and runs the creation hooks after (World::FinishBuild).
  Object* o = world.CreateObjectForBuild("Drop", nullptr);
  o->AddComponent<CircleCollider2D>();  // listed before the body, as content may do
  Component* rb = o->AddComponent("Rigidbody2D");
  ASSERT_NE(rb, nullptr);
  PlainReader reader;
  SetField(*rb, "bodyType", "Dynamic", reader);
  SetField(*rb, "gravityScale", 0, reader);
  SetField(*rb, "velocity", Json::array({-2, 0}), reader);
  SetField(*rb, "mass", 2, reader);
  ASSERT_TRUE(reader.errors.empty());
  world.FinishBuild(o);
  static_cast<Rigidbody2D*>(rb)->AddForce({4, 0});
  Frames(1);
  EXPECT_NEAR(static_cast<Rigidbody2D*>(rb)->velocity().x, -2 + 4 / 2.0f * kDt, 1e-5f);
  EXPECT_EQ(o->GetComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_EQ(physics().bodyCount(), 1u);
}

}  // namespace

// The engine stops Box2D's profiling clock (a clock read per island and part of every step).
// A step of a few hundred falling bodies takes tens of microseconds, which Box2D's own clock
// would report; stopped, its profile reads nothing while the bodies still fall.
TEST(Box2DClock, StepsReadNoClockAndStillMove) {
  b2World w(b2Vec2(0, -10));
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  std::vector<b2Body*> bodies;
  for (int i = 0; i < 300; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(i % 20) * 2, static_cast<float>(i / 20) * 2);
    bodies.push_back(w.CreateBody(&def));
    bodies.back()->CreateFixture(&circle, 1);
  }
  for (int i = 0; i < 5; ++i) w.Step(0.02f, 8, 3);
  EXPECT_EQ(w.GetProfile().step, 0.0f);
  EXPECT_EQ(w.GetProfile().solve, 0.0f);
  EXPECT_LT(bodies.front()->GetPosition().y, 0.0f);
}
