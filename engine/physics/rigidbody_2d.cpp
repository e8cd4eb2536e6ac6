// Rigid body values, their Box2D body, forces and registration.
#include "engine/physics/rigidbody_2d.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_math.h"
#include "engine/physics/physics_system.h"

namespace eng {

using namespace physics_math;

namespace {

// Any value other than Kinematic or Static maps to a dynamic body. setBodyType turns unknown
// numbers away before they get here, and the codec reads only 0 to 2.
b2BodyType ToB2(Rigidbody2D::BodyType t) {
  switch (t) {
    case Rigidbody2D::BodyType::Kinematic:
      return b2_kinematicBody;
    case Rigidbody2D::BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

}  // namespace

Rigidbody2D::~Rigidbody2D() = default;

// Looked up on first use and cached. EnsureBody calls this before it makes a body, so ReleaseBody
// can use system_ directly once body_ is set.
PhysicsSystem& Rigidbody2D::system() {
  if (!system_) system_ = &world().EnsureSubsystem<PhysicsSystem>();
  return *system_;
}

bool Rigidbody2D::simulated() const {
  return body_ && body_->IsEnabled();
}

// --- Life ----------------------------------------------------------------------------------------

void Rigidbody2D::OnEnable() {
  // A body that already exists was either switched off by OnDisable or made while this component
  // was not active; both need switching on here.
  EnsureBody()->SetEnabled(true);
}

void Rigidbody2D::OnDisable() {
  // The body is kept with its fixtures and velocity, so OnEnable resumes it instead of building a
  // new one.
  if (body_) body_->SetEnabled(false);
}

// Safe to call repeatedly: once body_ is set, a call just returns it, including a nested call made
// while the colliders below are being moved over.
b2Body* Rigidbody2D::EnsureBody() {
  if (body_) return body_;
  PhysicsSystem& ps = system();
  const Transform& t = transform();
  const Vec3 p = t.position();
  b2BodyDef def;
  def.type = ToB2(bodyType_);
  def.position = b2Vec2(p.x, p.y);
  def.angle = ZAngle(t.rotation());
  def.linearVelocity = physics_math::ToB2(velocity_);
  def.angularVelocity = glm::radians(angularVelocity_);
  def.linearDamping = linearDrag_;
  def.angularDamping = angularDrag_;
  def.gravityScale = gravityScale_;
  def.allowSleep = false;
  // The body may be made while this component is inactive; it then starts disabled and takes no
  // part in steps until OnEnable.
  def.enabled = isActiveAndEnabled();
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  // The system keeps bodySlot_ up to date through this pointer, so read the member each time and
  // do not hold on to a copy of the index.
  body_ = ps.CreateBody(def, object(), &bodySlot_);
  // No fixture exists yet, so this sets the disc inertia. Box2D recomputes mass when fixtures are
  // added, so the values must be applied again after that.
  ApplyMass();
  // Colliders that became active before this body sit on bodies of their own (or on a body
  // further up); the ones that belong here move over.
  std::vector<Collider*> found;
  object().GetComponentsInChildren<Collider>(found);
  for (Collider* c : found) {
    // Skips colliders without a fixture, those already attached here, and those that belong to
    // another Rigidbody2D nearer to them in the hierarchy.
    if (c->fixture_ && c->attached_ != this && c->NearestRigidbody() == this) {
      c->Detach();
      c->Attach();
    }
  }
  return body_;
}

void Rigidbody2D::ReleaseBody() {
  if (!body_) return;
  // A copy, because colliders_ is cleared below while the list is still needed to attach the
  // colliders elsewhere.
  const std::vector<Collider*> moving = colliders_;
  // Detaching must come before DestroyBody: Box2D destroys a body's fixtures along with it, which
  // would leave the colliders pointing at freed ones.
  for (Collider* c : moving) c->Detach();
  system_->DestroyBody(bodySlot_);
  body_ = nullptr;
  colliders_.clear();
  // This body is being removed, so they find the next one up, or make bodies of their own.
  for (Collider* c : moving)
    if (c->isActiveAndEnabled() && !c->removed()) c->Attach();
}

void Rigidbody2D::ApplyMass() {
  // Box2D gives mass only to dynamic bodies. For other types mass_ is just stored, and setBodyType
  // calls this again when the type changes.
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  // Inertia of the body's outlines at uniform density, scaled to the body's mass; a body
  // without outlines turns like a disc of diameter 1.
  float area = 0, inertia = 0;
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData m;
    // At density 1 the mass equals the area. The inertia is taken about the body's origin, which
    // matches the zero centre set below.
    f->GetShape()->ComputeMass(&m, 1.0f);
    area += m.mass;
    inertia += m.I;
  }
  b2MassData data;
  data.mass = mass_;
  data.center.SetZero();  // turns happen about the object's origin, where its sprite is drawn
  // A 1 x 2 box centred on the origin has area 2 and inertia 2 * (1 + 4) / 12 = 0.833; with mass 3
  // the body gets 3 * 0.833 / 2 = 1.25. Without outlines, mass 1 gives 0.5 * 0.25 = 0.125. The
  // area test also avoids dividing by zero.
  data.I = area > 1e-9f && inertia > 0 ? mass_ * inertia / area : 0.5f * mass_ * 0.25f;
  body_->SetMassData(&data);
}

// --- Values --------------------------------------------------------------------------------------

void Rigidbody2D::setBodyType(BodyType type) {
  // An enum can hold any number cast to it, so the value is checked before it is stored.
  if (type != BodyType::Dynamic && type != BodyType::Kinematic && type != BodyType::Static) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': body type " +
                 std::to_string(static_cast<int>(type)) + " is unknown; keeping " +
                 std::to_string(static_cast<int>(bodyType_)));
    return;
  }
  bodyType_ = type;
  if (body_) {
    // SetType makes Box2D recompute mass from the fixtures, so ApplyMass has to follow to bring
    // back mass_ and the scaled inertia.
    body_->SetType(ToB2(type));
    ApplyMass();
  }
}

void Rigidbody2D::setMass(float mass) {
  // NaN compares false with everything, so `mass <= 0` alone would let it through; the isfinite
  // test catches it.
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': mass must be above 0 (got " +
                 std::to_string(mass) + "); keeping " + std::to_string(mass_));
    return;
  }
  mass_ = mass;
  ApplyMass();
}

void Rigidbody2D::setLinearDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': linearDrag must be 0 or more (got " +
                 std::to_string(drag) + "); keeping " + std::to_string(linearDrag_));
    return;
  }
  linearDrag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::setAngularDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': angularDrag must be 0 or more (got " +
                 std::to_string(drag) + "); keeping " + std::to_string(angularDrag_));
    return;
  }
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::setGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    Log::Warning("Rigidbody2D on '" + object().path() +
                 "': gravityScale is not a number; keeping " + std::to_string(gravityScale_));
    return;
  }
  gravityScale_ = scale;
  if (body_) {
    body_->SetGravityScale(scale);
    // Changing the scale does not wake a body in Box2D, and a sleeping one would not react to the
    // new gravity.
    body_->SetAwake(true);
  }
}

Vec2 Rigidbody2D::velocity() const {
  // Once the body exists, its own velocity counts, as forces and contacts change it; velocity_
  // holds only the last value set.
  return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (!Finite(v)) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': velocity is not a number; ignored");
    return;
  }
  velocity_ = v;
  if (body_) body_->SetLinearVelocity(physics_math::ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  // Box2D works in radians and this interface in degrees, so every crossing converts.
  return body_ ? glm::degrees(body_->GetAngularVelocity()) : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) {
    Log::Warning("Rigidbody2D on '" + object().path() +
                 "': angularVelocity is not a number; ignored");
    return;
  }
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(glm::radians(degreesPerSecond));
}

float Rigidbody2D::rotation() const {
  // The body's angle counts on past full turns, while the one derived from the transform's
  // quaternion cannot.
  return glm::degrees(body_ ? body_->GetAngle() : ZAngle(transform().rotation()));
}

Vec2 Rigidbody2D::position() const {
  if (body_) return FromB2(body_->GetPosition());
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

// --- Operations ----------------------------------------------------------------------------------

void Rigidbody2D::AddForce(Vec2 force) {
  if (!Finite(force)) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': force is not a number; ignored");
    return;
  }
  // `true` wakes a sleeping body. With mass 2, a force of 10 over a 0.02 s step adds 10 / 2 * 0.02
  // = 0.1 units per second. Without a body the force is dropped, not saved for later.
  if (body_) body_->ApplyForceToCenter(physics_math::ToB2(force), true);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
  if (!Finite(impulse)) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': impulse is not a number; ignored");
    return;
  }
  // Independent of step length: an impulse of 3 on mass 2 adds 1.5 units per second at once. It
  // too is dropped when there is no body.
  if (body_) body_->ApplyLinearImpulseToCenter(physics_math::ToB2(impulse), true);
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': rotation is not a number; ignored");
    return;
  }
  const float radians = glm::radians(degrees);
  if (body_) {
    // Goes through the system so that body and transform turn together, rather than waiting for
    // the next step to sync them.
    system().SetBodyAngle(bodySlot_, radians);
    return;
  }
  Transform& t = transform();
  const Quat q = t.rotation();
  // The right-hand factor acts first: the object turns about z, then gets back the tilt it had
  // apart from its old z turn.
  t.setRotation(Tilt(q, ZAngle(q)) * ZTurn(radians));
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  if (!Finite(worldPosition)) {
    Log::Warning("Rigidbody2D on '" + object().path() + "': position is not a number; ignored");
    return;
  }
  Transform& t = transform();
  // Only the transform changes here. While a body exists, position() reads from it and so returns
  // the old place until the transform is pushed before the next step.
  t.setPosition({worldPosition.x, worldPosition.y, t.position().z});
}

// --- Registration --------------------------------------------------------------------------------

bool FieldCodec<Rigidbody2D::BodyType>::Read(Rigidbody2D::BodyType& v, const Json& j,
                                             FieldReader& r) {
  // The order must match the enum's values, because the index found below is cast straight to
  // BodyType.
  static constexpr const char* kNames[] = {"Dynamic", "Kinematic", "Static"};
  if (j.is_number_integer()) {
    const long long n = j.get<long long>();
    if (n >= 0 && n <= 2) {
      v = static_cast<Rigidbody2D::BodyType>(n);
      return true;
    }
  } else if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (int i = 0; i < 3; ++i) {
      if (s == kNames[i]) {
        v = static_cast<Rigidbody2D::BodyType>(i);
        return true;
      }
    }
  }
  // Reached by other JSON types, integers outside 0 to 2 and unmatched names; matching is
  // case-sensitive, so "dynamic" fails. `v` keeps its earlier value.
  r.Fail("expected a body type: 0 or \"Dynamic\", 1 or \"Kinematic\", 2 or \"Static\"");
  return false;
}

namespace {
// Properties are written through the setters, so loaded values get the same range checks as values
// set from code and also reach a body that already exists.
const TypeRegistration<Rigidbody2D> kReg("Rigidbody2D", [](auto& t) {
  t.property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::setBodyType);
  t.property("mass", &Rigidbody2D::mass, &Rigidbody2D::setMass);
  t.property("linearDrag", &Rigidbody2D::linearDrag, &Rigidbody2D::setLinearDrag);
  t.property("angularDrag", &Rigidbody2D::angularDrag, &Rigidbody2D::setAngularDrag);
  t.property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::setGravityScale);
  t.property("velocity", &Rigidbody2D::velocity, &Rigidbody2D::setVelocity);
  t.property("angularVelocity", &Rigidbody2D::angularVelocity, &Rigidbody2D::setAngularVelocity);
  t.property("rotation", &Rigidbody2D::rotation, &Rigidbody2D::SetRotation);
  t.op("AddForce", &Rigidbody2D::AddForce);
  t.op("AddImpulse", &Rigidbody2D::AddImpulse);
  t.op("SetRotation", &Rigidbody2D::SetRotation);
  t.op("MovePosition", &Rigidbody2D::MovePosition);
});
}  // namespace

}  // namespace eng
