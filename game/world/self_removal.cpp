// Removal of a copy by its own animation.
#include "game/world/self_removal.h"

#include "engine/core/world.h"

namespace skybird {

void SelfRemoval::Remove() {
  world().Destroy(&object(), delay > 0 ? delay : 0);
}

void SelfRemoval::Describe(eng::TypeBuilder<SelfRemoval>& t) {
  t.field("delay", &SelfRemoval::delay);
  t.op("Remove", &SelfRemoval::Remove);
}

namespace {
const eng::TypeRegistration<SelfRemoval> kReg("SelfRemoval",
                                              [](auto& t) { SelfRemoval::Describe(t); });
}  // namespace

}  // namespace skybird
