// Marking an object to survive scene loads.
#include "game/world/dont_destroy.h"

#include "engine/core/world.h"

namespace skybird {

void DontDestroy::Start() {
  world().DontDestroyOnLoad(&object());
}

namespace {
const eng::TypeRegistration<DontDestroy> kReg("DontDestroy", [](auto&) {});
}  // namespace

}  // namespace skybird
