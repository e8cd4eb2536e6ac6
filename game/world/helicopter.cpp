// A helicopter's rotors and damage sequence.
#include "game/world/helicopter.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"

namespace skybird {

// Turns three rotors each frame after the base barrier step, and separately walks a damage
// sequence as hits come in through Shit(). The count in shitsCount alone picks the stage: two hits
// that pay and switch on an effect, then Crush(). Start() sets animator after the base step, so
// the choice made here is the one that stands.
void Helicopter::Start() {
  Barrier::Start();
  // Its own controller only: the damage effects below may carry animators of their own.
  animator = object().GetComponent<eng::Animator>();
}

void Helicopter::Update() {
  Barrier::Update();
  TurnPerFrame(Rotor, {0, 5, 0});
  TurnPerFrame(RotorBack, {5, 0, 0});
  TurnPerFrame(Rotor1, {0, -5, 0});
}

void Helicopter::Shit() {
  shitsCount += 1;
  GameController* gc = GameController::Instance();
  // The count is raised before this test, so a fourth hit reads 4, matches no branch and neither
  // pays nor crashes again.
  if (shitsCount == 1) {
    if (gc) gc->AddPoint(5, &object());
    SwitchOn(particle1);
  } else if (shitsCount == 2) {
    if (gc) gc->AddPoint(10, &object());
    SwitchOn(particle2);
  } else if (shitsCount == 3) {
    Crush();
  }
}

void Helicopter::CheckContent(std::vector<std::string>& problems) const {
  Barrier::CheckContent(problems);
  RequirePart(particle1, "particle1", problems);
  RequirePart(particle2, "particle2", problems);
  // Looks at the same object Start() takes the animator from.
  RequireTrigger(object().GetComponent<eng::Animator>(), "Crush", problems);
}

void Helicopter::Describe(eng::TypeBuilder<Helicopter>& t) {
  Barrier::DescribeBase(t);
  t.field("Rotor", &Helicopter::Rotor);
  t.field("RotorBack", &Helicopter::RotorBack);
  t.field("Rotor1", &Helicopter::Rotor1);
  t.field("particle1", &Helicopter::particle1);
  t.field("particle2", &Helicopter::particle2);
  t.field("shitsCount", &Helicopter::shitsCount);
}

namespace {
const eng::TypeRegistration<Helicopter> kReg("Helicopter",
                                             [](auto& t) { Helicopter::Describe(t); });
}  // namespace

}  // namespace skybird
