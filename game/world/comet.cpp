// A comet's frame step.
#include "game/world/comet.h"

namespace skybird {

void Comet::Update() {
  Barrier::Update();
}

namespace {
const eng::TypeRegistration<Comet> kReg("Comet", [](auto& t) { Barrier::DescribeBase(t); });
}  // namespace

}  // namespace skybird
