// A pickup: pays its points and ammunition to the bird once, then goes.
#include "game/play/collecting_item.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/play/game_controller.h"
#include "game/services/audio_manager.h"

namespace skybird {

// Pays a pickup's points and shots through the game controller when the bird touches it, then asks
// for its own removal. That pending removal is also the guard: a further contact before the object
// is gone returns early, so nothing is paid twice.
void CollectingItem::OnTriggerEnter(eng::Collider& other) {
  if (other.object().tag() != "Player" || object().removalPending()) return;
  if (AudioManager* audio = AudioManager::Instance()) audio->OnCollectPlay();
  if (GameController* gc = GameController::Instance()) {
    // No transform: the pop-ups show at the bird.
    if (points >= 1) gc->AddPoint(points);
    // The controller caps the total at the bird's maxShots: with 18 of 20 shots, a pickup of 5
    // leaves 20, though the pop-up is still given 5.
    if (bullets >= 1) gc->AddBullets(bullets, {}, true);
  }
  world().Destroy(&object());
}

void CollectingItem::Describe(eng::TypeBuilder<CollectingItem>& t) {
  t.field("points", &CollectingItem::points);
  t.field("bullets", &CollectingItem::bullets);
}

void CollectingItem::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireTag(object(), "CollectingItem",
                     "the bird's hazard rules pass pickups by, and only the bird takes them",
                     problems);
  // A negative amount would fail the tests for at least 1 and silently pay nothing.
  checks::RequireNotNegative(points, "points", problems);
  checks::RequireNotNegative(bullets, "bullets", problems);
}

namespace {
const eng::TypeRegistration<CollectingItem> kReg("CollectingItem",
                                                 [](auto& t) { CollectingItem::Describe(t); });
}  // namespace

}  // namespace skybird
