// A 2D physics body on a scene object: type, mass, drag, gravity, velocity, forces.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"

class b2Body;

namespace eng {

class Collider;
class PhysicsSystem;

/// Gives its object a Box2D body. Colliders on the object and on its children (down to the next
/// Rigidbody2D) attach to it and move with it. A dynamic body is moved by the physics and
/// written back to the transform after each step; a kinematic or static one follows its
/// transform, which code moves (pushed to the body before each step).
///
/// Box2D makes a contact only when at least one of the two bodies is dynamic: two kinematic
/// (or static) colliders never meet. In this game the bird and the droppings are dynamic, and
/// every contact that matters involves one of them.
///
/// Values set before the body exists (content fields) are kept and given to the body when it
/// is made (at creation, or earlier when a collider of the object asks for it).
class Rigidbody2D : public Component {
 public:
  enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

  ~Rigidbody2D() override;

  BodyType bodyType() const { return bodyType_; }
  void setBodyType(BodyType type);
  /// Mass in kilograms, above 0 (default 1). Set directly, never taken from collider sizes.
  float mass() const { return mass_; }
  void setMass(float mass);
  /// Linear damping, >= 0: each step v *= 1 / (1 + dt * drag).
  float linearDrag() const { return linearDrag_; }
  void setLinearDrag(float drag);
  /// Angular damping, >= 0, same rule as linearDrag (default 0.05).
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  /// Multiplies the world's gravity (0, -9.81) for this body; 0 lets it hang in the air.
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);

  /// Linear velocity in units per second. Static bodies ignore it.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  /// Angular velocity in degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  /// The body's turn about z in degrees (not wrapped: turning on keeps counting).
  float rotation() const;
  /// Position of the body in world units (the object's world x, y).
  Vec2 position() const;

  /// A force in newtons acting during the next physics step only (Box2D clears forces after
  /// each step). Dynamic bodies only.
  void AddForce(Vec2 force);
  /// An instant change of momentum: velocity += impulse / mass at once. Dynamic bodies only.
  void AddImpulse(Vec2 impulse);
  /// Turns the body (and its transform) to `degrees` about z at once.
  void SetRotation(float degrees);
  /// Puts the object at world (x, y), keeping its z; the body follows before the next step.
  void MovePosition(Vec2 worldPosition);

  /// Colliders attached to this body (active, enabled ones).
  const std::vector<Collider*>& attachedColliders() const { return colliders_; }
  /// True while the body exists and takes part in the simulation.
  bool simulated() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Collider;
  friend class PhysicsSystem;

  PhysicsSystem& system();
  /// Makes the Box2D body if it does not exist yet and moves colliders that belong to it (ones
  /// that became active before it) onto it.
  b2Body* EnsureBody();
  /// Destroys the body; its colliders move to the next body up, or to bodies of their own.
  void ReleaseBody();
  /// Mass and inertia are set explicitly: Box2D resets them whenever a fixture comes or goes.
  void ApplyMass();

  BodyType bodyType_ = BodyType::Dynamic;
  float mass_ = 1;
  float linearDrag_ = 0;
  float angularDrag_ = 0.05f;
  float gravityScale_ = 1;
  Vec2 velocity_{0, 0};        // kept until the body exists
  float angularVelocity_ = 0;  // degrees per second, kept until the body exists

  PhysicsSystem* system_ = nullptr;
  b2Body* body_ = nullptr;
  int bodySlot_ = -1;
  std::vector<Collider*> colliders_;
};

/// Body types are read from content as 0/1/2 or "Dynamic"/"Kinematic"/"Static"; dumps write the
/// number.
template <>
struct FieldCodec<Rigidbody2D::BodyType> {
  static Json Write(Rigidbody2D::BodyType v) { return static_cast<int>(v); }
  static bool Read(Rigidbody2D::BodyType& v, const Json& j, FieldReader& r);
};

}  // namespace eng
