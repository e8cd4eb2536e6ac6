// The slow-down near the ground at the start of a level.
#include "game/play/tutorial_bird.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"

namespace skybird {

void TutorialBird::Start() {
  // Below the ground the scale is 1 - tutorialTime x 0.025: from 40 s on it would be 0 or
  // less, and game time (which the slow-down itself counts down by) would never come back.
  if (!(tutorialTime * 0.025f < 1)) {
    eng::Log::Warning("TutorialBird: tutorialTime " + std::to_string(tutorialTime) +
                      " would stop game time; using 20");
    tutorialTime = 20;
  }
}

void TutorialBird::Update() {
  GameController* gc = GameController::Instance();
  // The pause, the continue offer and the result window keep their own time scale.
  if (gc && gc->isGamePaused) return;
  eng::Time& time = world().time();
  // Stopped game time is someone's freeze (the sunglasses' zoom ends it by itself); the
  // slow-down never stops time on its own, so it has nothing to lift.
  if (time.timeScale == 0) return;
  if (tutorialTime > 0) tutorialTime -= time.deltaTime;
  const float height = transform().position().y;
  if (height < 2) {
    time.timeScale = 1 - tutorialTime * 0.01f;
    if (height < 0) time.timeScale = 1 - tutorialTime * 0.025f;
  } else {
    time.timeScale = 1;
  }
}

namespace {
const eng::TypeRegistration<TutorialBird> kReg("TutorialBird", [](auto& t) {
  t.field("tutorialTime", &TutorialBird::tutorialTime);
});
}  // namespace

}  // namespace skybird
