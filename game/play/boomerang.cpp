// The boomerang's return call.
#include "game/play/boomerang.h"

#include "game/play/strong_man.h"

namespace skybird {

// Passes the return event of the boomerang's animation on to its thrower, and does nothing when
// the handle yields no thrower.
void Boomerang::Boom() {
  if (StrongMan* man = strongMan.get()) man->BackEvent();
}

void Boomerang::Describe(eng::TypeBuilder<Boomerang>& t) {
  t.field("animator", &Boomerang::animator);
  t.field("strongMan", &Boomerang::strongMan);
  t.op("Boom", &Boomerang::Boom);
}

namespace {
const eng::TypeRegistration<Boomerang> kReg("Boomerang", [](auto& t) { Boomerang::Describe(t); });
}  // namespace

}  // namespace skybird
