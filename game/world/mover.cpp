// The bob of a decoration.
#include "game/world/mover.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace skybird {

// Draws a speed and a first direction per object, then moves it vertically by game time, turning
// it back beyond either end of a range around its start height.
void Mover::Start() {
  startY = transform().position().y;
  moveSpeed *= world().random().Range(0.7f, 1.25f);
  // The integer draw excludes its upper bound, giving 0 or 1.
  isTopDirection = world().random().Range(0, 2) == 1;
}

void Mover::Update() {
  const eng::Vec3 p = transform().position();
  const float step = moveSpeed * world().time().deltaTime;
  const float y = isTopDirection ? p.y + step : p.y - step;
  transform().setPosition({p.x, y, 0});
  if (y > startY + moveDelta) {
    // Assigned, not toggled: if the range shrinks from 2 to 1.8 and the object is still outside
    // next frame, it keeps heading back, though the range is drawn again.
    isTopDirection = false;
    moveDelta *= world().random().Range(0.9f, 1.1f);
  }
  if (y < startY - moveDelta) {
    isTopDirection = true;
    moveDelta *= world().random().Range(0.9f, 1.1f);
  }
}

void Mover::Describe(eng::TypeBuilder<Mover>& t) {
  t.field("moveSpeed", &Mover::moveSpeed);
  t.field("moveDelta", &Mover::moveDelta);
  t.field("startY", &Mover::startY);
  t.field("isTopDirection", &Mover::isTopDirection);
}

namespace {
const eng::TypeRegistration<Mover> kReg("Mover", [](auto& t) { Mover::Describe(t); });
}  // namespace

}  // namespace skybird
