// A lone scrolling segment: removal, then the scroll.
#include "game/world/line_single.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/world/scroll_step.h"

namespace skybird {

// Scrolls a segment left and removes it once its right-end marker is past the limit, with no link
// to other segments. The marker drives everything: waking warns if it is absent, and the content
// check requires it.
void LineSingle::Awake() {
  WarnIfNoFinishX(*this, finishX.alive());
}

void LineSingle::Update() {
  eng::Object* end = finishX.get();
  // Without a live marker the segment neither scrolls nor gets removed.
  if (!end) return;
  if (end->transform().position().x < static_cast<float>(positionXToDestroy))
    world().Destroy(&object());
  // Also runs in the frame that requests removal.
  ScrollLeft(*this, xSpeed);
}

void LineSingle::Describe(eng::TypeBuilder<LineSingle>& t) {
  t.field("positionXToDestroy", &LineSingle::positionXToDestroy);
  t.field("finishX", &LineSingle::finishX);
  t.field("xSpeed", &LineSingle::xSpeed);
}

void LineSingle::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireSet(finishX, "finishX", problems);
}

namespace {
const eng::TypeRegistration<LineSingle> kReg("LineSingle",
                                             [](auto& t) { LineSingle::Describe(t); });
}  // namespace

}  // namespace skybird
