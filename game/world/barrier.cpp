// Obstacle base rules: the spin, a dropping's hit and the bird's one-time contact penalty.
#include "game/world/barrier.h"

#include <limits>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/haptics.h"
#include "game/world/frame_steps.h"

namespace skybird {

// Gives obstacles their shared behaviour: Start draws the spin and looks up the parts, Update
// turns the spinning part, and the two kinds of contact change the player's ammunition through the
// game controller. A dropping's hit pays out and may schedule removal; the bird's touch takes
// ammunition once, guarded by isSubBullets and by switching the colliders off. Start has to run
// first, since it fills in the child, animator and audio source that the later steps use.
void Barrier::Start() {
  isSubBullets = false;
  animator = object().GetComponentInChildren<eng::Animator>();
  eng::Random& random = world().random();
  rotation = random.Range(rotationMin, rotationMax);
  rotationY = isRotateY ? random.Range(rotationMin, rotationMax) : 0;
  if (!child) child = &object();
  CollectAS = object().GetComponent<eng::AudioSource>();
}

void Barrier::Update() {
  if (rotationMax == 0) return;
  TurnPerFrame(child, {0, static_cast<float>(rotationY), static_cast<float>(rotation)});
}

// Without a game controller the payment is skipped, but the reaction still plays and the removal
// is still scheduled.
void Barrier::Shit() {
  if (animator) animator->SetTrigger("Shit");
  if (CollectAS) CollectAS->Play();
  if (GameController* gc = GameController::Instance()) {
    gc->AddBullets(bullets, &object(), true);
    gc->AddPoint(points, &object());
  }
  ScheduleRemovalAfterHit();
}

void Barrier::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireNotNegative(points, "points", problems);
  checks::RequireNotNegative(bullets, "bullets", problems);
  checks::RequireNotNegative(Penalty, "Penalty", problems);
}

void Barrier::OnTriggerEnter(eng::Collider& other) {
  GameController* gc = GameController::Instance();
  Bird* bird = gc ? gc->bird.get() : nullptr;
  // This return comes before isSubBullets is set, so a touch while the bird's collisions are off
  // leaves the penalty to be paid by a later one.
  if (!bird || !bird->isCollisionEnabled) return;
  if (other.object().name().find("Bird") == std::string::npos) return;
  if (isSubBullets) return;

  if (AudioManager* audio = AudioManager::Instance()) audio->OnCollisionPlay();
  haptics::Hit();
  // In 64 bits: a content Penalty far out of range must clamp, not wrap round to a gift.
  const long long loss = static_cast<long long>(Penalty) * (gc->ShotsCount() / 10 + 1);
  // With Penalty 3 and 25 shots the factor is 25 / 10 + 1 = 3, so the loss is 9 and the change -9;
  // with 0 to 9 shots the loss is Penalty itself.
  const long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const long long change = -loss;
  gc->AddBullets(static_cast<int>(change < lo ? lo : change > hi ? hi : change), &object(), true);
  isSubBullets = true;
  gc->ShakeOnCollision();
  SwitchOffColliders();
}

void Barrier::SwitchOffColliders() {
  std::vector<eng::Collider*> colliders;
  object().GetComponentsInChildren<eng::Collider>(colliders);
  for (eng::Collider* c : colliders) c->SetEnabled(false);
}

void Barrier::ScheduleRemovalAfterHit() {
  if (destroyTime >= 1) world().Destroy(&object(), destroyTime);
}

// The payment is fixed here; the points and bullets fields play no part in it.
void Barrier::Crush() {
  if (animator) animator->SetTrigger("Crush");
  if (GameController* gc = GameController::Instance()) {
    gc->AddPoint(25, &object());
    gc->AddBullets(5, &object(), true);
  }
  ScheduleRemovalAfterHit();
}

void Barrier::SwitchOn(const eng::Handle<eng::Object>& part) {
  if (eng::Object* o = part.get()) o->SetActive(true);
}

void Barrier::TurnPerFrame(const eng::Handle<eng::Object>& part, const eng::Vec3& degrees) const {
  if (eng::Object* o = part.get()) o->transform().Rotate(degrees * FrameSteps(world().time()));
}

void Barrier::RequirePart(const eng::Handle<eng::Object>& part, const char* field,
                          std::vector<std::string>& problems) {
  if (!part) problems.push_back(std::string("field '") + field + "': the template must set it");
}

void Barrier::RequireTrigger(const eng::Animator* animator, const char* trigger,
                             std::vector<std::string>& problems) {
  // A null animator yields an empty asset, so a missing animator and a missing controller are both
  // caught by the one test below. The reference keeps that temporary alive until the function
  // ends.
  const auto& controller =
      animator ? animator->controller() : eng::Asset<eng::AnimatorController>();
  if (!controller || controller->FindTrigger(trigger) < 0)
    problems.push_back(std::string("needs an animation controller with the trigger '") + trigger +
                       "'");
}

namespace {
const eng::TypeRegistration<Barrier> kReg("Barrier", [](auto& t) { Barrier::DescribeBase(t); });
}  // namespace

}  // namespace skybird
