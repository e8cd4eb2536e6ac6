// The cap's fire mode on and off.
#include "game/world/kepka.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/game_services.h"

namespace skybird {

// Raises the bird's cap count at pick-up and lowers it again when the bonus ends, around the base
// bonus steps. The count lives on the bird controller, so all caps share it.
void Kepka::Start() {
  Bonus::Start();
  animationSpeed = kQuickGlide;
}

void Kepka::OnCollision() {
  Bonus::OnCollision();
  if (BirdController* bc = BirdController::Instance()) bc->inCap += 1;
  if (GameServices* services = GameServices::Instance()) services->SubmitCapAchivement();
  if (AudioManager* audio = AudioManager::Instance()) audio->OnKepkaPlay();
}

void Kepka::Destroy() {
  GameController* gc = GameController::Instance();
  // Zero scale hides the flame while leaving its object active.
  if (eng::Object* fire = gc ? gc->Fire.get() : nullptr) fire->transform().setLocalScale({0, 0, 0});
  // A count, not a flag: with two caps worn, ending one goes from 2 to 1 and fire mode stays on.
  if (BirdController* bc = BirdController::Instance()) bc->inCap -= 1;
  Bonus::Destroy();
}

namespace {
const eng::TypeRegistration<Kepka> kReg("Kepka", [](auto& t) { Bonus::DescribeBonus(t); });
}  // namespace

}  // namespace skybird
