// A chained scrolling segment: removal, the call for a successor, the scroll.
#include "game/world/line.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/world/scroll_step.h"

namespace skybird {

// Follows the segment's right-end marker on each update: past the left limit the segment is
// removed, and within reach it fires the successor hook once, then it scrolls. Without a live
// marker it does none of these, which is why waking warns about it.
void Line::Awake() {
  isNextSpawned = false;
  WarnIfNoFinishX(*this, finishX.alive());
}

void Line::Update() {
  eng::Object* end = finishX.get();
  if (!end) return;
  const float endX = end->transform().position().x;
  // There is no return here, so an end that passes both limits in one frame still asks for its
  // successor.
  if (endX < static_cast<float>(positionXToDestroy)) world().Destroy(&object());
  if (!isNextSpawned && endX <= static_cast<float>(positionToSpawnNext) && isNeedSpawnNext) {
    // Set before the hook runs, so the request already counts as made while the callbacks execute.
    isNextSpawned = true;
    onNextSpawning.Invoke();
  }
  ScrollLeft(*this, xSpeed);
}

void Line::Describe(eng::TypeBuilder<Line>& t) {
  t.field("positionXToDestroy", &Line::positionXToDestroy);
  t.field("positionToSpawnNext", &Line::positionToSpawnNext);
  t.field("isNextSpawned", &Line::isNextSpawned);
  t.field("finishX", &Line::finishX);
  t.field("isNeedSpawnNext", &Line::isNeedSpawnNext);
  t.field("xSpeed", &Line::xSpeed);
  t.property("onNextSpawning", &Line::onNextSpawningCount, &Line::ignoreOnNextSpawning);
}

void Line::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireSet(finishX, "finishX", problems);
}

namespace {
const eng::TypeRegistration<Line> kReg("Line", [](auto& t) { Line::Describe(t); });
}  // namespace

}  // namespace skybird
