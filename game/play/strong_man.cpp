// The strong man's throw, the boomerang's return and his catch.
#include "game/play/strong_man.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/boomerang.h"

namespace skybird {

// Plays the throw as one routine that waits for the character to walk left past fixed x positions,
// throws a copy of the template and later starts its flight back. The copy is given a link to this
// character, through which its return reaches BackEvent. There catchCount decides between the
// catch routine and the fall.
void StrongMan::Start() {
  Character::Start();
  StartRoutine(ThrowBoomerang());
  collider = object().GetComponent<eng::CapsuleCollider2D>();
}

eng::Routine StrongMan::ThrowBoomerang() {
  while (transform().position().x > kThrowX) co_await eng::WaitEndOfFrame();
  StopWalk();
  PlayState("strike");
  co_await eng::WaitSeconds(0.5);

  if (throwTemplate.tmpl) {
    eng::Object* copy = world().Instantiate(throwTemplate.tmpl);
    boomerang = copy ? copy->GetComponentInChildren<Boomerang>(true) : nullptr;
    if (boomerang) boomerang->strongMan = this;
  } else {
    eng::Log::Warning("StrongMan on '" + object().path() +
                      "': throwTemplate names no template; he throws nothing");
  }
  StartWalk();
  // The pace changes multiply: a speed of 10 becomes 7, or 3.5 after a late throw, and the
  // doubling in Catch then makes it 14 or 7.
  speed *= 0.7f;
  PlayState("walk_NO_bum");
  // Tested after the half-second strike, so it is the position at which he walks on that counts.
  if (transform().position().x < kLateThrowX) speed *= 0.5f;

  while (transform().position().x > kCallBackX) co_await eng::WaitEndOfFrame();
  // Checked again because the throw may have produced no boomerang, and the copy may be gone after
  // the long walk.
  if (boomerang && boomerang->animator) boomerang->animator->Play("Fly Back");
}

void StrongMan::BackEvent() {
  if (collider) collider->SetEnabled(false);
  // A catchCount of 0 or less means a catch; from 1 up he falls and the catch routine never
  // starts.
  if (catchCount <= 0)
    StartRoutine(Catch());
  else
    PlayState("Fatal");
}

eng::Routine StrongMan::Catch() {
  StopWalk();
  PlayState("catch_bum");
  speed *= 2;
  co_await eng::WaitSeconds(1);
  StartWalk();
}

void StrongMan::Describe(eng::TypeBuilder<StrongMan>& t) {
  Character::DescribeCharacter(t);
  t.field("boomerang", &StrongMan::boomerang);
  t.field("collider", &StrongMan::collider);
  t.op("BackEvent", &StrongMan::BackEvent);
}

namespace {
const eng::TypeRegistration<StrongMan> kReg("StrongMan", [](auto& t) { StrongMan::Describe(t); });
}  // namespace

}  // namespace skybird
