// Colliders in the physics world: attaching to a body, building fixtures, point tests.
#include "engine/physics/collider.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_math.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace eng {

using namespace physics_math;

namespace {

constexpr float kMinExtent = ColliderShape::kMinExtent;
// Changes smaller than these are float noise from the transform maths, not a new shape.
constexpr float kScaleTolerance = 1e-4f;
constexpr float kPlaceTolerance = 1e-5f;

Vec2 Rotate(Vec2 v, float c, float s) {
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The outline placed in the body frame, as a Box2D shape in `circle` or `polygon`.
const b2Shape& MakeB2Shape(const ColliderShape& shape, Vec2 center, float angle,
                           b2CircleShape& circle, b2PolygonShape& polygon) {
  if (shape.circle) {
    circle.m_p = ToB2(center);
    circle.m_radius = std::max(shape.radius, kMinExtent);
    return circle;
  }
  const float c = std::cos(angle), s = std::sin(angle);
  b2Vec2 points[ColliderShape::kMaxVertices];
  const int n = std::min(shape.count, ColliderShape::kMaxVertices);
  for (int i = 0; i < n; ++i) points[i] = ToB2(center + Rotate(shape.vertices[i], c, s));
  polygon.Set(points, n);
  return polygon;
}

b2Transform CurrentTransformOf(const Object& o) {
  const Transform& t = o.transform();
  const Vec3 p = t.position();
  return b2Transform(b2Vec2(p.x, p.y), b2Rot(ZAngle(t.rotation())));
}

}  // namespace

Collider::Collider() {
  // One count for all worlds is enough: it only orders colliders of the same world.
  static std::uint64_t lastSerial = 0;
  serial_ = ++lastSerial;
}

Collider::~Collider() = default;

PhysicsSystem& Collider::system() {
  if (!system_) system_ = &world().EnsureSubsystem<PhysicsSystem>();
  return *system_;
}

bool Collider::simulated() const {
  return fixture_ && body_ && body_->IsEnabled();
}

void Collider::setOffset(Vec2 offset) {
  if (!Finite(offset)) {
    Log::Warning("collider on '" + object().path() + "': offset is not a number; keeping [" +
                 std::to_string(offset_.x) + ", " + std::to_string(offset_.y) + "]");
    return;
  }
  offset_ = offset;
  ShapeChanged();
}

float Collider::SafeSize(float value, float fallback, const char* field) const {
  if (!std::isfinite(value)) {
    Log::Warning("collider on '" + object().path() + "': " + field + " is not a number; using " +
                 std::to_string(fallback));
    return fallback;
  }
  if (value < 0) {
    Log::Warning("collider on '" + object().path() + "': " + field + " is negative (" +
                 std::to_string(value) + "); using " + std::to_string(-value));
    return -value;
  }
  return value;
}

void Collider::ShapeChanged() {
  if (fixture_) ApplyShape(ComputePlacement());
}

Rigidbody2D* Collider::NearestRigidbody() const {
  return object().GetComponentInParent<Rigidbody2D>();
}

Object* Collider::BodyObject() const {
  return attached_ ? &attached_->object() : &object();
}

// --- Joining and leaving the physics world -------------------------------------------------------

void Collider::OnEnable() {
  Attach();
}

void Collider::OnDisable() {
  Detach();
}

void Collider::Attach() {
  if (fixture_ || removed()) return;
  PhysicsSystem& ps = system();
  if (Rigidbody2D* rb = NearestRigidbody()) {
    // The body may not have had its own creation hook yet (it comes later on the object, or
    // content builds this child first): it is made now, with the values content gave it.
    body_ = rb->EnsureBody();
    attached_ = rb;
    rb->colliders_.push_back(this);
  } else {
    const Transform& t = object().transform();
    const Vec3 p = t.position();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = b2Vec2(p.x, p.y);
    def.angle = ZAngle(t.rotation());
    body_ = ps.CreateBody(def, object(), &ownBodySlot_);
  }
  onChild_ = attached_ && &attached_->object() != &object();
  ApplyShape(ComputePlacement());
  ps.AddCollider(*this);
}

void Collider::Detach() {
  if (!body_) return;
  if (fixture_) body_->DestroyFixture(fixture_);
  fixture_ = nullptr;
  if (Rigidbody2D* rb = attached_) {
    std::erase(rb->colliders_, this);
    attached_ = nullptr;
    rb->ApplyMass();
  } else if (ownBodySlot_ >= 0) {
    system_->DestroyBody(ownBodySlot_);
  }
  system_->RemoveCollider(*this);
  body_ = nullptr;
  onChild_ = false;
}

// --- Shape ---------------------------------------------------------------------------------------

Collider::Placement Collider::ComputePlacement() const {
  Placement p;
  const Transform& t = object().transform();
  const Vec3 s = t.lossyScale();
  p.scale = {s.x, s.y};
  if (onChild_) {
    const b2Transform body = CurrentTransformOf(*BodyObject());
    const Vec3 w = t.position();
    p.position = FromB2(b2MulT(body, b2Vec2(w.x, w.y)));
    p.angle = std::remainder(ZAngle(t.rotation()) - body.q.GetAngle(), 2 * b2_pi);
  }
  return p;
}

bool Collider::PlacementMoved(const Placement& p) const {
  auto scaleMoved = [](float now, float was) {
    return std::fabs(now - was) > kScaleTolerance * std::max(1.0f, std::fabs(was));
  };
  if (scaleMoved(p.scale.x, built_.scale.x) || scaleMoved(p.scale.y, built_.scale.y)) return true;
  if (!onChild_) return false;
  return std::fabs(p.position.x - built_.position.x) > kPlaceTolerance ||
         std::fabs(p.position.y - built_.position.y) > kPlaceTolerance ||
         std::fabs(p.angle - built_.angle) > kPlaceTolerance;
}

void Collider::ApplyShape(const Placement& p) {
  ColliderShape shape;
  BuildShape({std::fabs(p.scale.x), std::fabs(p.scale.y)}, shape);
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  const Vec2 center = p.position + Rotate(offset_ * p.scale, c, s);
  b2CircleShape circle;
  b2PolygonShape polygon;
  const b2Shape& made = MakeB2Shape(shape, center, p.angle, circle, polygon);
  built_ = p;

  // Box2D allows reshaping a fixture in place as long as a polygon keeps its vertex count; the
  // fixture, and so every contact it is in, lives on: a collider that grows under a body it
  // already touches does not report that body again.
  if (fixture_ && fixture_->GetType() == made.GetType()) {
    b2Shape* own = fixture_->GetShape();
    bool reshaped = false;
    if (made.GetType() == b2Shape::e_circle) {
      *static_cast<b2CircleShape*>(own) = circle;
      reshaped = true;
    } else if (static_cast<b2PolygonShape*>(own)->m_count == polygon.m_count) {
      *static_cast<b2PolygonShape*>(own) = polygon;
      reshaped = true;
    }
    if (reshaped) {
      system().RefreshReshaped(*body_, *fixture_);
      if (attached_) attached_->ApplyMass();
      return;
    }
  }
  if (fixture_) body_->DestroyFixture(fixture_);
  b2FixtureDef def;
  def.shape = &made;
  def.isSensor = true;  // every collider of this game is a trigger
  def.density = 0;      // mass comes from the body, never from outline sizes
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  fixture_ = body_->CreateFixture(&def);
  ++fixtureGeneration_;
  if (attached_) attached_->ApplyMass();
}

// --- Queries -------------------------------------------------------------------------------------

bool Collider::OverlapPoint(Vec2 worldPoint) const {
  if (!fixture_) return false;
  return fixture_->GetShape()->TestPoint(CurrentTransformOf(*BodyObject()), ToB2(worldPoint));
}

Vec2 Collider::boundsCenter() const {
  if (!fixture_) {
    const Vec3 w = object().transform().TransformPoint(Vec3(offset_.x, offset_.y, 0));
    return {w.x, w.y};
  }
  b2AABB box;
  fixture_->GetShape()->ComputeAABB(&box, CurrentTransformOf(*BodyObject()), 0);
  return FromB2(box.GetCenter());
}

bool Collider::worldBounds(Vec2& lo, Vec2& hi) const {
  if (!fixture_) return false;
  b2AABB box;
  fixture_->GetShape()->ComputeAABB(&box, CurrentTransformOf(*BodyObject()), 0);
  lo = FromB2(box.lowerBound);
  hi = FromB2(box.upperBound);
  return true;
}

}  // namespace eng
