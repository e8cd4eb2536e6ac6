// The bubble's shield on and off.
#include "game/world/bubble.h"

#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/game_services.h"

namespace skybird {
namespace {

// Shields the bird while a bubble is worn. OnCollision raises the bubble count, lightens gravity
// and turns the bird's collision flag off, which makes Barrier::OnTriggerEnter return without a
// penalty; Destroy undoes all three before the base removes the object.
void SetBirdCollision(bool isEnabled) {
  GameController* gc = GameController::Instance();
  if (Bird* bird = gc ? gc->bird.get() : nullptr) bird->isCollisionEnabled = isEnabled;
}

}  // namespace

void Bubble::Start() {
  Bonus::Start();
  // Set after the base start, so it overrides the template's value.
  animationSpeed = kQuickGlide;
}

void Bubble::OnCollision() {
  if (BirdController* bc = BirdController::Instance()) {
    bc->isBubbled += 1;
    // Scaling instead of assigning lets bubbles overlap: two divide gravity by 1.69, and each end
    // multiplies one 1.3 back.
    bc->gravityFactor /= 1.3f;
  }
  SetBirdCollision(false);
  if (GameServices* services = GameServices::Instance()) services->SubmitBubbleAchivement();
  if (AudioManager* audio = AudioManager::Instance()) audio->OnBubblePlay();
}

void Bubble::Destroy() {
  if (BirdController* bc = BirdController::Instance()) {
    bc->gravityFactor *= 1.3f;
    bc->isBubbled -= 1;
  }
  SetBirdCollision(true);
  Bonus::Destroy();
}

namespace {
const eng::TypeRegistration<Bubble> kReg("Bubble", [](auto& t) { Bonus::DescribeBonus(t); });
}  // namespace

}  // namespace skybird
