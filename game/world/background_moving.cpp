// The wrap and scroll of background strips.
#include "game/world/background_moving.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"
#include "game/world/frame_steps.h"

namespace skybird {

// Scrolls strips endlessly to the left by moving each one a step per frame and jumping it back to
// the right once it has passed the left limit. Start takes that limit from the last strip's x, so
// Update relies on the layout being untouched until then.
void BackgroundMoving::Start() {
  if (backgrounds.empty() || !backgrounds.back())
    eng::Log::Warning("BackgroundMoving on '" + object().path() +
                      "': no strips in backgrounds (or the last is missing); nothing scrolls");
  else
    startPosition = backgrounds.back()->transform().position().x;
  gc = GameController::Instance();
}

void BackgroundMoving::Update() {
  const float v = speed * (gc ? gc->speed : 1.0f) * FrameSteps(world().time());
  for (const eng::Handle<eng::Object>& strip : backgrounds) {
    if (!strip) continue;
    eng::Transform& t = strip->transform();
    eng::Vec3 p = t.position();
    // The jump is added to x rather than set, so the overshoot survives and no gap opens: with
    // startPosition 20, a strip at -20.3 goes to 19.7 while its partner is at -0.3.
    if (p.x <= -startPosition) p.x += 2 * startPosition;
    t.setPosition({p.x - v, p.y, 0});
  }
}

void BackgroundMoving::Describe(eng::TypeBuilder<BackgroundMoving>& t) {
  t.field("backgrounds", &BackgroundMoving::backgrounds);
  t.field("speed", &BackgroundMoving::speed);
  t.field("startPosition", &BackgroundMoving::startPosition);
  t.field("gc", &BackgroundMoving::gc);
}

namespace {
const eng::TypeRegistration<BackgroundMoving> kReg("BackgroundMoving",
                                                   [](auto& t) { BackgroundMoving::Describe(t); });
}  // namespace

}  // namespace skybird
