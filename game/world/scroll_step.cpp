// The shared scroll of scrolling segments.
#include "game/world/scroll_step.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"

namespace skybird {

// Moves a segment by writing its position straight away, so each call is one frame's step and
// nothing is stored between calls. With game speed 2, xSpeed 3 and a 0.02 s frame, x drops by
// 0.12.
void ScrollLeft(eng::Component& segment, float xSpeed) {
  GameController* gc = GameController::Instance();
  const float gameSpeed = gc ? gc->speed : 1.0f;
  eng::Transform& t = segment.transform();
  const eng::Vec3 p = t.position();
  t.setPosition({p.x - gameSpeed * xSpeed * segment.world().time().deltaTime, p.y, 0});
}

// Only logs; the segment itself is left untouched.
void WarnIfNoFinishX(const eng::Component& segment, bool hasFinishX) {
  if (!hasFinishX)
    eng::Log::Warning("'" + segment.object().path() +
                      "' has no finishX marker; the segment stands still and is never removed");
}

}  // namespace skybird
