// Small scene builders and a contact recorder shared by the physics tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace physics_test {

using eng::Vec2;
using eng::Vec3;
using BodyType = eng::Rigidbody2D::BodyType;

/// Frame time of one fixed step, so that each World::Frame runs exactly one physics step.
constexpr double kStep = 0.02;

/// Writes "self<-other" into a shared list for every contact its object gets, then runs an
/// optional reaction (switch something off, remove something).
class Probe : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override {
    if (log) log->push_back(object().name() + "<-" + other.object().name());
    if (react) react(other);
  }
  std::vector<std::string>* log = nullptr;
  std::function<void(eng::Collider&)> react;
};

/// A world with helpers to place bodies and triggers and to count what they report.
class Scene {
 public:
  /// An object at `pos` with a probe; a Rigidbody2D of `type` unless `withBody` is false.
  eng::Object* Body(const std::string& name, Vec2 pos, BodyType type = BodyType::Dynamic,
                    bool withBody = true, eng::Object* parent = nullptr) {
    eng::Object* o = world.CreateObject(name, parent);
    o->transform().setPosition({pos.x, pos.y, 0});
    Probe* p = o->AddComponent<Probe>();
    p->log = &hits;
    if (withBody) {
      auto* rb = o->AddComponent<eng::Rigidbody2D>();
      rb->setBodyType(type);
      rb->setGravityScale(0);
    }
    return o;
  }
  eng::CircleCollider2D* Circle(eng::Object* o, float radius) {
    auto* c = o->AddComponent<eng::CircleCollider2D>();
    c->setRadius(radius);
    return c;
  }
  eng::BoxCollider2D* Box(eng::Object* o, Vec2 size) {
    auto* c = o->AddComponent<eng::BoxCollider2D>();
    c->setSize(size);
    return c;
  }
  /// A dynamic, weightless ball of radius 0.25 moving at `velocity`.
  eng::Object* Ball(const std::string& name, Vec2 pos, Vec2 velocity = {0, 0}) {
    eng::Object* o = Body(name, pos);
    Circle(o, 0.25f);
    o->GetComponent<eng::Rigidbody2D>()->setVelocity(velocity);
    return o;
  }
  /// A 1 x 1 box trigger with a body of `type` (no body at all for Static).
  eng::Object* Gate(const std::string& name, Vec2 pos, BodyType type = BodyType::Kinematic) {
    eng::Object* o = Body(name, pos, type, type != BodyType::Static);
    Box(o, {1, 1});
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& h : hits) n += h == entry ? 1 : 0;
    return n;
  }
  eng::PhysicsSystem& physics() { return world.EnsureSubsystem<eng::PhysicsSystem>(); }

  eng::World world;
  std::vector<std::string> hits;
};

inline Vec2 XY(eng::Object* o) {
  const Vec3 p = o->transform().position();
  return {p.x, p.y};
}

}  // namespace physics_test
