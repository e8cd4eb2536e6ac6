// The physics module: one Box2D world per game world, stepped in the fixed step, with trigger
// contacts delivered to the objects after each step.
#pragma once

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/subsystem.h"

namespace eng {

class Collider;
class Rigidbody2D;

/// Owns the Box2D world (gravity (0, -9.81), sleeping off so that a body left hanging with
/// gravity scale 0 falls at once when its gravity comes back; only kinematic bodies without a
/// velocity of their own are put to sleep, as Box2D has nothing to integrate for them).
/// Components reach it through world().EnsureSubsystem<PhysicsSystem>().
///
/// Each fixed step (World phase 3, after the physics-step hooks):
///  1. transforms moved by code are pushed to their bodies (position, turn about z), and
///     colliders whose scale or place on their body changed are reshaped;
///  2. Box2D steps (8 velocity, 3 position iterations);
///  3. bodies that moved (dynamic ones, kinematic ones with a velocity) are written back to
///     their transforms, keeping z and any turn that is not about z;
///  4. the trigger contacts that began during the step are delivered: OnTriggerEnter(other) on
///     every active, enabled component of both objects, and of the object carrying the
///     Rigidbody2D when the collider sits on a child of it. A contact is dropped when either
///     collider was switched off or removed, or its object deactivated or removed, before its
///     turn came (an earlier handler of the same dispatch included).
///
/// What a sensor contact guarantees: Box2D tests sensors for overlap once per step, at the
/// positions the step starts from; there is no sweeping for sensors. A body that crosses a
/// trigger reports exactly one contact as long as it moves less per step than the overlap
/// span, i.e. speed x 0.02 s < trigger thickness + body thickness along its path. A dropping
/// (radius 0.1 or more) at up to 30 units/s moves 0.6 per step and is always seen by a trigger
/// 0.5 thick; a faster body or a thinner trigger may pass unseen.
///
/// Box2D makes a contact only when at least one of the two bodies is dynamic.
class PhysicsSystem : public Subsystem {
 public:
  static constexpr float kGravity = -9.81f;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void PhysicsStep(World& world, float dt) override;
  void ComponentRemoved(Component& component) override;

  /// Active, enabled colliders (on simulated bodies) whose outline contains the world point,
  /// placed where their objects are now; in the order the colliders were made.
  std::vector<Collider*> OverlapPoint(Vec2 worldPoint) const;

  /// Number of live Box2D bodies (rigid bodies and colliders' own static bodies).
  std::size_t bodyCount() const { return bodies_.size(); }
  /// Number of colliders with a fixture.
  std::size_t colliderCount() const { return colliders_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody2D;

  /// One Box2D body and the transform it follows, with what both held at the last sync so a
  /// step touches only what moved.
  struct BodyRecord {
    b2Body* body = nullptr;
    Object* object = nullptr;
    int* slot = nullptr;  // the owner's copy of this record's index
    Vec2 objectPosition{0, 0};
    Quat objectRotation{1, 0, 0, 0};
    Quat tilt{1, 0, 0, 0};  // the object's rotation apart from its z turn
    Vec2 bodyPosition{0, 0};
    float bodyAngle = 0;
  };

  /// A begin-contact found during a step, with the fixture generations it was made for.
  struct PendingContact {
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::uint32_t generationA = 0;
    std::uint32_t generationB = 0;
  };

  /// Collects sensor begin-contacts while Box2D steps; they are delivered after the step,
  /// when game code may change the physics world again.
  class ContactCollector : public b2ContactListener {
   public:
    explicit ContactCollector(std::vector<PendingContact>& out) : out_(out) {}
    void BeginContact(b2Contact* contact) override;

   private:
    std::vector<PendingContact>& out_;
  };

  /// Makes a body that follows `object`; `slot` receives (and keeps) the record's index.
  b2Body* CreateBody(const b2BodyDef& def, Object& object, int* slot);
  void DestroyBody(int slot);
  BodyRecord& record(int slot) { return bodies_[static_cast<std::size_t>(slot)]; }
  /// Refreshes a record's sync state from its object and body as they are now.
  void ResyncRecord(BodyRecord& r);
  /// Turns a body and its transform together (Rigidbody2D::SetRotation).
  void SetBodyAngle(int slot, float radians);

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  /// After a fixture of `body` was reshaped in place: makes the broad phase hold the new outline.
  void RefreshReshaped(b2Body& body, b2Fixture& fixture);

  void PushTransforms();
  void ReachAhead(b2Body& body, const b2Transform& to);
  void PullTransforms();
  void DispatchContacts();
  bool StillValid(const PendingContact& e) const;
  /// Calls OnTriggerEnter(other) on the object's active, enabled components while `e` holds.
  void Deliver(const PendingContact& e, Object& target, Collider& other);

  World& owner_;
  std::vector<PendingContact> pending_;
  ContactCollector collector_{pending_};
  b2World world_;
  /// A body with no fixtures. Setting its transform only tells Box2D to look for new contacts at
  /// the start of the next step, as any other SetTransform does.
  b2Body* newContactsFlag_ = nullptr;
  std::vector<BodyRecord> bodies_;
  std::vector<Collider*> colliders_;
  bool dispatching_ = false;
};

}  // namespace eng
