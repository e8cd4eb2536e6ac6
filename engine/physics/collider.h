// Base of the trigger colliders: placement on the body, switching on and off, point tests.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsSystem;
class Rigidbody2D;

/// The outline of a collider in its own frame: centred on the collider's offset, unturned, with
/// the object's scale already applied. Either a circle or a convex polygon of up to 8 points.
struct ColliderShape {
  static constexpr int kMaxVertices = 8;
  /// Smallest half-extent or radius: Box2D welds polygon points closer than half a linear slop
  /// and cannot build a shape of nothing, so an outline scaled towards zero keeps this much.
  static constexpr float kMinExtent = 0.01f;
  bool circle = true;
  float radius = 0;
  int count = 0;
  Vec2 vertices[kMaxVertices];
};

/// A trigger outline on a scene object. It attaches to the Rigidbody2D of its own object or of
/// the nearest parent; without one it gets a static body of its own at its object. Every
/// collider of this game is a sensor: it reports contacts and never pushes anything.
///
/// Switching a collider off (component disabled, object inactive) destroys its fixture at once,
/// so its contacts stop there and then; switching it on makes a new fixture, which reports a
/// fresh contact at the next step with whatever it overlaps. Sizes follow the object's world
/// scale (absolute x, y); a changed scale reshapes the fixture in place at the next step, which
/// keeps running contacts running.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  /// Centre of the outline in the object's local frame (scaled with the object).
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset);
  /// Kept for content; the physics makes every collider a sensor whatever it says.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger) { isTrigger_ = trigger; }

  /// The body this collider moves with, or nullptr for a collider on a body of its own.
  Rigidbody2D* attachedRigidbody() const { return attached_; }
  /// True while the collider has a fixture in the physics world (active and enabled).
  bool simulated() const;

  /// True when the outline, placed where its objects are now, contains the world point.
  bool OverlapPoint(Vec2 worldPoint) const;
  /// Centre of the outline's world bounding box, placed where its objects are now (the point a
  /// script presses); the object's offset point when the collider is off.
  Vec2 boundsCenter() const;
  /// World bounding box of the outline, placed where its objects are now; false (LO and HI
  /// untouched) when the collider is off.
  bool worldBounds(Vec2& lo, Vec2& hi) const;

  /// Registers the base fields, for each derived type's registration.
  template <class Builder>
  static void DescribeBase(Builder& t) {
    t.property("offset", &Collider::offset, &Collider::setOffset);
    t.property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

  /// The outline for an object whose world scale is `absScale` (absolute values).
  virtual void BuildShape(Vec2 absScale, ColliderShape& out) const = 0;
  /// Derived setters call this after a change of size: the fixture is reshaped at once.
  void ShapeChanged();

  /// A size value from content or code, made safe (and logged): not a number -> `fallback`,
  /// negative -> its absolute value.
  float SafeSize(float value, float fallback, const char* field) const;

 private:
  friend class PhysicsSystem;
  friend class Rigidbody2D;

  /// Where the outline sits in its body's frame and how big it is.
  struct Placement {
    Vec2 position{0, 0};  // collider object's origin in the body frame
    float angle = 0;      // collider object's turn relative to the body, radians
    Vec2 scale{1, 1};     // collider object's world scale (signed)
  };

  PhysicsSystem& system();
  Rigidbody2D* NearestRigidbody() const;
  /// Joins the physics world: finds or makes the body, makes the fixture.
  void Attach();
  /// Leaves it: the fixture goes (contacts end), and the own static body if there is one.
  void Detach();
  Placement ComputePlacement() const;
  /// Builds the Box2D shape for `p` and puts it on the body: reshaped in place when the kind
  /// and vertex count stay (running contacts go on), a new fixture otherwise.
  void ApplyShape(const Placement& p);
  /// True when the scale or the placement on the body moved enough to rebuild the shape.
  bool PlacementMoved(const Placement& p) const;
  Object* BodyObject() const;

  Vec2 offset_{0, 0};
  bool isTrigger_ = true;

  PhysicsSystem* system_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  b2Body* body_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  int ownBodySlot_ = -1;                 // slot of the static body of its own, if it has one
  int colliderSlot_ = -1;                // place in the physics system's list of live colliders
  bool onChild_ = false;                 // sits on a child of its body's object
  std::uint32_t fixtureGeneration_ = 0;  // grows with every new fixture: a stale contact can tell
  std::uint64_t serial_ = 0;             // creation order, for a stable order of query answers
  Placement built_;                      // what the current shape was built for
};

}  // namespace eng
