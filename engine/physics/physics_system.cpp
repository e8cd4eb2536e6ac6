// Stepping the Box2D world, keeping bodies and transforms in step, delivering trigger contacts.
#include "engine/physics/physics_system.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_math.h"
#include "engine/physics/rigidbody_2d.h"

namespace eng {

using namespace physics_math;

namespace {

Collider* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

// The broad-phase proxy of a fixture's child shape (a circle or polygon has one): Box2D keeps
// the proxies to itself, but each starts with the box GetAABB returns.
int32 ProxyIdOf(const b2Fixture& fixture, int32 child) {
  return reinterpret_cast<const b2FixtureProxy&>(fixture.GetAABB(child)).proxyId;
}

}  // namespace

void PhysicsSystem::ContactCollector::BeginContact(b2Contact* contact) {
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  if (!a || !b) return;
  out_.push_back({a, b, a->fixtureGeneration_, b->fixtureGeneration_});
}

PhysicsSystem::PhysicsSystem(World& world) : owner_(world), world_(b2Vec2(0, kGravity)) {
  world_.SetContactListener(&collector_);
  world_.SetAllowSleeping(false);
  b2BodyDef flag;
  flag.type = b2_staticBody;
  newContactsFlag_ = world_.CreateBody(&flag);
}

PhysicsSystem::~PhysicsSystem() {
  // Normally every component is gone before the module; if not, leave none of them pointing
  // into the Box2D world that is about to go.
  for (Collider* c : colliders_) {
    c->fixture_ = nullptr;
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->ownBodySlot_ = -1;
    c->colliderSlot_ = -1;
    c->system_ = nullptr;
  }
  for (BodyRecord& r : bodies_) {
    *r.slot = -1;
    if (auto* rb = reinterpret_cast<Rigidbody2D*>(r.body->GetUserData().pointer)) {
      rb->body_ = nullptr;
      rb->colliders_.clear();
      rb->system_ = nullptr;
    }
  }
}

// --- Bodies --------------------------------------------------------------------------------------

b2Body* PhysicsSystem::CreateBody(const b2BodyDef& def, Object& object, int* slot) {
  b2Body* body = world_.CreateBody(&def);
  BodyRecord r;
  r.body = body;
  r.object = &object;
  r.slot = slot;
  ResyncRecord(r);
  *slot = static_cast<int>(bodies_.size());
  bodies_.push_back(r);
  return body;
}

void PhysicsSystem::DestroyBody(int slot) {
  if (slot < 0 || slot >= static_cast<int>(bodies_.size())) return;
  BodyRecord& r = record(slot);
  world_.DestroyBody(r.body);
  *r.slot = -1;
  if (slot != static_cast<int>(bodies_.size()) - 1) {
    r = bodies_.back();
    *r.slot = slot;
  }
  bodies_.pop_back();
}

void PhysicsSystem::ResyncRecord(BodyRecord& r) {
  const Transform& t = r.object->transform();
  const Vec3 p = t.position();
  r.objectPosition = {p.x, p.y};
  r.objectRotation = t.rotation();
  r.tilt = Tilt(r.objectRotation, r.body->GetAngle());
  r.bodyPosition = FromB2(r.body->GetPosition());
  r.bodyAngle = r.body->GetAngle();
}

void PhysicsSystem::SetBodyAngle(int slot, float radians) {
  BodyRecord& r = record(slot);
  Transform& t = r.object->transform();
  const Quat now = t.rotation();
  // Code may have turned the transform since the last step; keep what it did apart from z.
  if (now != r.objectRotation) r.tilt = Tilt(now, ZAngle(now));
  r.body->SetTransform(r.body->GetPosition(), radians);
  t.setRotation(r.tilt * ZTurn(radians));
  r.objectRotation = t.rotation();
  r.bodyAngle = radians;
}

// --- Colliders -----------------------------------------------------------------------------------

void PhysicsSystem::AddCollider(Collider& c) {
  c.colliderSlot_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&c);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
  const int slot = c.colliderSlot_;
  if (slot < 0 || slot >= static_cast<int>(colliders_.size()) || colliders_[slot] != &c) return;
  colliders_[slot] = colliders_.back();
  colliders_[slot]->colliderSlot_ = slot;
  colliders_.pop_back();
  c.colliderSlot_ = -1;
}

void PhysicsSystem::RefreshReshaped(b2Body& body, b2Fixture& fixture) {
  // Setting the body where it already is refreshes its fixtures' broad-phase boxes. That is
  // needed only when the new outline sticks out of the box the broad phase holds for it; when
  // it does not, the box is left as it is: every pair the outline can touch is already known
  // to Box2D, so sensor contacts begin in the same steps. Re-fitting it anyway costs a tree
  // re-insertion each time, and for a falling body whose box reaches ahead of it, another one
  // in the step. A disabled body has no boxes.
  if (body.IsEnabled()) {
    b2AABB outline;
    fixture.GetShape()->ComputeAABB(&outline, body.GetTransform(), 0);
    const b2BroadPhase& broadPhase = world_.GetContactManager().m_broadPhase;
    if (broadPhase.GetFatAABB(ProxyIdOf(fixture, 0)).Contains(outline)) {
      // What the refresh would still have done: have Box2D pair new boxes at the next step.
      newContactsFlag_->SetTransform(b2Vec2(0, 0), 0);
      return;
    }
  }
  body.SetTransform(body.GetPosition(), body.GetAngle());
}

void PhysicsSystem::ComponentRemoved(Component& component) {
  if (auto* c = dynamic_cast<Collider*>(&component)) {
    c->Detach();
    // A contact still waiting for delivery must not reach a component that is going.
    if (dispatching_)
      for (PendingContact& e : pending_)
        if (e.a == c || e.b == c) e.a = e.b = nullptr;
  } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&component)) {
    rb->ReleaseBody();
  }
}

// --- The step ------------------------------------------------------------------------------------

void PhysicsSystem::PhysicsStep(World&, float dt) {
  PushTransforms();
  pending_.clear();
  world_.Step(dt, kVelocityIterations, kPositionIterations);
  PullTransforms();
  DispatchContacts();
}

void PhysicsSystem::PushTransforms() {
  for (BodyRecord& r : bodies_) {
    if (!r.body->IsEnabled()) continue;
    if (r.body->GetType() == b2_kinematicBody) {
      // A kinematic body without a velocity of its own only moves where code puts it (pushed
      // here). Asleep, Box2D leaves it out of the step's islands, where it would integrate
      // nothing; its contacts with dynamic bodies, which never sleep, go on exactly as before.
      // Setting a velocity wakes it at once.
      const bool still =
          r.body->GetLinearVelocity() == b2Vec2(0, 0) && r.body->GetAngularVelocity() == 0;
      if (r.body->IsAwake() == still) r.body->SetAwake(!still);
    }
    const Transform& t = r.object->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    const bool moved = p.x != r.objectPosition.x || p.y != r.objectPosition.y;
    const bool turned = q != r.objectRotation;
    if (!moved && !turned) continue;
    float angle = r.bodyAngle;
    if (turned) {
      angle = ZAngle(q);
      r.tilt = Tilt(q, angle);
    }
    // Dynamic bodies are moved by the step, which tells the broad phase of their way itself.
    if (r.body->GetType() != b2_dynamicBody)
      ReachAhead(*r.body, b2Transform(b2Vec2(p.x, p.y), b2Rot(angle)));
    r.body->SetTransform(b2Vec2(p.x, p.y), angle);
    r.objectPosition = {p.x, p.y};
    r.objectRotation = q;
    r.bodyPosition = {p.x, p.y};
    r.bodyAngle = angle;
  }
  // After the bodies, so that placements on a body are measured against where it now is.
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    const Collider::Placement p = c->ComputePlacement();
    if (c->PlacementMoved(p)) c->ApplyShape(p);
  }
}

void PhysicsSystem::ReachAhead(b2Body& body, const b2Transform& to) {
  // Box2D pads each fixture's box in the broad phase by b2_aabbExtension, and ahead by four
  // times the displacement it is told of. Placing a body tells it of none, so a body that code
  // moves further each step than that padding (most things that cross the sky, and colliders
  // without a rigidbody that ride on them or on a mover, whose bodies are static) left its box on
  // every step: a removal and re-insertion in the broad-phase tree and a search for new pairs.
  // Told of the move before the placement, the box reaches ahead along the way the body goes
  // and lasts it a few steps. The look-ahead stays under what Box2D would take for a box grown
  // too large, which the placement would shrink again at once. Which pairs touch is worked out
  // from the shapes themselves, so contacts begin and end in the same steps either way.
  constexpr float kMost = 0.9f * b2_aabbExtension;
  // Past this margin round the new box, Box2D takes a held box for too large.
  const b2Vec2 tooLarge(5 * b2_aabbExtension, 5 * b2_aabbExtension);
  const b2Vec2 d = to.p - body.GetPosition();
  const b2Vec2 ahead(std::clamp(d.x, -kMost, kMost), std::clamp(d.y, -kMost, kMost));
  // Box2D hands out its contact manager read-only; the world, and so its broad phase, is ours.
  b2BroadPhase& broadPhase = const_cast<b2BroadPhase&>(world_.GetContactManager().m_broadPhase);
  for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
    const b2Shape& shape = *f->GetShape();
    for (int32 child = 0; child < shape.GetChildCount(); ++child) {
      const int32 proxy = ProxyIdOf(*f, child);
      b2AABB box;
      shape.ComputeAABB(&box, to, child);
      // What the placement would leave alone: a held box around the new one, not too large.
      const b2AABB& held = broadPhase.GetFatAABB(proxy);
      b2AABB most;
      most.lowerBound = box.lowerBound - tooLarge;
      most.upperBound = box.upperBound + tooLarge;
      if (held.Contains(box) && most.Contains(held)) continue;
      broadPhase.MoveProxy(proxy, box, ahead);
    }
  }
}

void PhysicsSystem::PullTransforms() {
  for (BodyRecord& r : bodies_) {
    b2Body* b = r.body;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    const b2Vec2& bp = b->GetPosition();
    const float angle = b->GetAngle();
    const bool moved = bp.x != r.bodyPosition.x || bp.y != r.bodyPosition.y;
    const bool turned = angle != r.bodyAngle;
    if (!moved && !turned) continue;
    Transform& t = r.object->transform();
    if (moved) {
      const float z = t.position().z;
      t.setPosition({bp.x, bp.y, z});
      const Vec3 now = t.position();
      r.objectPosition = {now.x, now.y};
      r.bodyPosition = {bp.x, bp.y};
    }
    if (turned) {
      t.setRotation(r.tilt * ZTurn(angle));
      r.objectRotation = t.rotation();
      r.bodyAngle = angle;
    }
  }
}

bool PhysicsSystem::StillValid(const PendingContact& e) const {
  if (!e.a || !e.b) return false;
  // A collider switched off has no fixture; one switched off and on again has a newer one.
  if (!e.a->fixture_ || e.a->fixtureGeneration_ != e.generationA) return false;
  if (!e.b->fixture_ || e.b->fixtureGeneration_ != e.generationB) return false;
  // removalPending covers the collider itself and every object up its parent chain.
  return !e.a->removalPending() && !e.b->removalPending();
}

void PhysicsSystem::Deliver(const PendingContact& e, Object& target, Collider& other) {
  const auto& comps = target.components();
  // Components added by a handler wait for the next contact.
  const std::size_t n = comps.size();
  for (std::size_t i = 0; i < n && i < comps.size(); ++i) {
    if (!StillValid(e)) return;
    Component* c = comps[i].get();
    if (c->isActiveAndEnabled() && !c->removed()) c->OnTriggerEnter(other);
  }
}

void PhysicsSystem::DispatchContacts() {
  if (pending_.empty()) return;
  dispatching_ = true;
  // Handlers cannot add contacts (only a step does); they can only make later ones stale.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const PendingContact e = pending_[i];
    if (!StillValid(e)) continue;
    Collider* const sides[2][2] = {{e.a, e.b}, {e.b, e.a}};
    for (const auto& side : sides) {
      Collider& self = *side[0];
      Collider& other = *side[1];
      if (!StillValid(pending_[i])) break;
      Object& own = self.object();
      Deliver(pending_[i], own, other);
      // A collider on a child also tells the object that carries its body.
      if (Rigidbody2D* rb = self.attachedRigidbody();
          rb && &rb->object() != &own && StillValid(pending_[i]))
        Deliver(pending_[i], rb->object(), other);
    }
  }
  pending_.clear();
  dispatching_ = false;
}

// --- Queries -------------------------------------------------------------------------------------

std::vector<Collider*> PhysicsSystem::OverlapPoint(Vec2 worldPoint) const {
  std::vector<Collider*> out;
  for (Collider* c : colliders_)
    if (c->simulated() && c->OverlapPoint(worldPoint)) out.push_back(c);
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
  return out;
}

}  // namespace eng
