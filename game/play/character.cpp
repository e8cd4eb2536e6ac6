// The walk of a ground character and what a dropping does to it.
#include "game/play/character.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/content_checks.h"
#include "game/play/game_controller.h"
#include "game/play/throw_object.h"

namespace skybird {

// Walks the character left and settles each dropping's contact. A single routine, started here,
// steps it once per physics step while isWalk is set; StopWalk only clears that flag, so StartWalk
// can resume the same routine. Hits come from the character's trigger or from the dropping itself
// and meet in HitBy, which pays the points and then calls CatchYup for the first-hit reaction. The
// animator is fetched before StartWalk, because PlayState does nothing without one.
void Character::Start() {
  animator = object().GetComponentInChildren<eng::Animator>(true);
  StartWalk();
  StartRoutine(Walk());
  ReactionAS = object().GetComponent<eng::AudioSource>();
}

eng::Routine Character::Walk() {
  while (true) {
    if (!isWalk) {
      co_await eng::WaitPhysicsStep();
      continue;
    }
    if (transform().position().x < kLeaveX) {
      // The loop goes on after this request, so the character keeps walking out of view during the
      // delay.
      world().Destroy(&object(), kLeaveDelay);
      co_await eng::WaitNextFrame();
    }
    // Read after the wait: the strong man's routines may have changed the speed meanwhile.
    GameController* gc = GameController::Instance();
    const float gameSpeed = gc ? gc->speed : 1.0f;
    const eng::Vec3 p = transform().position();
    // With game speed 1 and speed 0.05 a step is 0.1 units to the left; z is set to -1 each time.
    transform().setPosition({p.x - 2 * gameSpeed * speed, p.y, -1});
    co_await eng::WaitPhysicsStep();
  }
}

void Character::CollisionEnter(eng::Object& collision) {
  (void)collision;
}

void Character::StartWalk() {
  PlayState("Walk");
  isWalk = true;
}

void Character::StopWalk() {
  isWalk = false;
}

void Character::Action() {
  eng::Object* thrown = throwTemplate.object.get();
  if (!thrown) return;
  ThrowObject* throwObject = thrown->GetComponent<ThrowObject>();
  thrown->SetActive(true);
  if (throwObject) throwObject->Play();
}

void Character::CatchYup() {
  catchCount += 1;
  if (catchCount > 1) return;
  if (ReactionAS) ReactionAS->Play();
  if (GameController* gc = GameController::Instance()) gc->AddBullets(4, &object(), true);
  PlayState("CatchYup");
}

void Character::OnTriggerEnter(eng::Collider& other) {
  if (other.object().name().find("Bullet") == std::string::npos) return;
  HitBy(other.object());
}

void Character::HitBy(eng::Object& dropping) {
  if (lastDropping_.get() == &dropping) return;
  lastDropping_ = &dropping;
  if (GameController* gc = GameController::Instance()) gc->AddPoint(characterPoints, &object());
  CatchYup();
  // Relies on CatchYup having just raised catchCount: the first hit makes it 1 and speed 0.04
  // becomes 0.02, the second makes it 2 and speed stays.
  if (catchCount == 1) speed *= 0.5f;
  CollisionEnter(dropping);
}

void Character::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireNotNegative(characterPoints, "characterPoints", problems);
}

void Character::PlayState(const char* state) {
  if (animator) animator->Play(state);
}

namespace {
const eng::TypeRegistration<Character> kReg("Character",
                                            [](auto& t) { Character::DescribeCharacter(t); });
}  // namespace

}  // namespace skybird
