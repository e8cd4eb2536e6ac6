// The second press area's hold: a free climb boost at once, then every 0.1 s of game time.
#include "game/play/left_click.h"

#include "engine/core/type_registry.h"
#include "game/content_checks.h"
#include "game/play/bird_controller.h"

namespace skybird {

void LeftClick::OnPress() {
  isPressed = true;
  // A quick release and press again would otherwise leave the old hold waiting to see the
  // area held once more, and two holds would boost at twice the rate.
  if (hold_) StopRoutine(hold_);
  hold_ = StartRoutine(Hold());
}

void LeftClick::OnRelease() {
  isPressed = false;
}

eng::Routine LeftClick::Hold() {
  while (isPressed) {
    if (BirdController* bc = BirdController::Instance()) bc->Hedgehop();
    co_await eng::WaitSeconds(0.1);
  }
}

void LeftClick::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireNameMarker(object(), "LeftClick", "the bird's contacts pass the press area by",
                            problems);
}

namespace {
const eng::TypeRegistration<LeftClick> kReg("LeftClick", [](auto& t) {
  t.field("isPressed", &LeftClick::isPressed);
});
}  // namespace

}  // namespace skybird
