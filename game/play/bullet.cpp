// A dropping's start push and its contact rules.
#include "game/play/bullet.h"

#include <string>
#include <unordered_set>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/play/bird_controller.h"
#include "game/play/character.h"
#include "game/world/barrier.h"

namespace skybird {
namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Every kind of obstacle (plain, helicopter, plane, comet, bonus) answers with its own Shit.
void ScoreObstacle(eng::Object& obstacle) {
  if (Barrier* barrier = obstacle.GetComponent<Barrier>()) {
    barrier->Shit();
    return;
  }
  // A content fault, not a play event: said once per object, not on every hit.
  static std::unordered_set<std::string> warned;
  if (warned.insert(obstacle.path()).second)
    eng::Log::Warning("Bullet: '" + obstacle.path() + "' is tagged '" + obstacle.tag() +
                      "' but has no Barrier; its hits score nothing");
}

}  // namespace

void Bullet::Start() {
  physicsBody = object().GetComponent<eng::Rigidbody2D>();
  // The dropping falls with the gravity the bird has at the moment of the shot, and a
  // stronger kick throws it down harder.
  float force = 0;
  if (BirdController* bc = BirdController::Instance()) {
    if (physicsBody) physicsBody->setGravityScale(bc->gravityScale);
    force = bc->force;
  }
  if (physicsBody) physicsBody->AddForce({-200.0f, -force / 10 - 100});
  SplashAS = object().GetComponent<eng::AudioSource>();
}

void Bullet::OnTriggerEnter(eng::Collider& other) {
  if (object().removalPending()) return;
  const std::string& name = other.object().name();
  const std::string& tag = other.object().tag();
  if (Contains(name, "Bullet") || Contains(tag, "Player") || Contains(tag, "Controller")) return;
  if (Contains(tag, "Fly") || Contains(tag, "Heavy")) ScoreObstacle(other.object());
  if (Contains(tag, "CollectingItem")) return;
  if (!Contains(tag, "ground")) {
    // The character scores the hit itself; once this dropping is asked to go, the contact no
    // longer reaches the character, so it is told here in case it has not heard yet.
    if (auto* character = other.object().GetComponent<Character>()) character->HitBy(object());
    world().Destroy(&object());
    PlayHit();
    return;
  }
  if (SplashAS) SplashAS->Play();
  // Rests where it landed for the splash; its collider is off, so nothing else is hit.
  if (auto* own = object().GetComponent<eng::Collider>()) own->SetEnabled(false);
  if (physicsBody) {
    physicsBody->setVelocity({0, 0});
    physicsBody->setGravityScale(0);
  }
  if (auto* anim = object().GetComponent<eng::Animator>()) anim->SetTrigger("Fall");
  world().Destroy(&object(), kSplashTime);
}

void Bullet::PlayHit() {
  eng::AudioSource* hit = aimCollisionAudio.get();
  if (!hit) return;
  // A sound on the dropping would fall silent with it: a hit sound carried inside the dropping
  // is set free to play out, then removed.
  eng::Object& carrier = hit->object();
  for (const eng::Object* o = &carrier; o; o = o->parent()) {
    if (o != &object()) continue;
    carrier.SetParent(nullptr, true);
    const double length = hit->clip.ptr ? hit->clip.ptr->duration() : 0.0;
    world().Destroy(&carrier, static_cast<float>(length) + 0.1f);
    break;
  }
  hit->Play();
}

void Bullet::Describe(eng::TypeBuilder<Bullet>& t) {
  t.field("aimCollisionAudio", &Bullet::aimCollisionAudio);
  t.field("physicsBody", &Bullet::physicsBody);
  t.field("SplashAS", &Bullet::SplashAS);
}

void Bullet::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireNameMarker(object(), "Bullet", "characters and the bird know droppings by it",
                            problems);
}

namespace {
const eng::TypeRegistration<Bullet> kReg("Bullet", [](auto& t) { Bullet::Describe(t); });
}  // namespace

}  // namespace skybird
