// The points pop-up: its text and its 1.5 s life.
#include "game/play/score_points.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace skybird {

// Writes a number with its sign into the label and, from Start, schedules the whole object's
// removal, which happens whether or not Init was called.
void ScorePoints::Init(int count) {
  if (!text) return;
  // std::to_string writes a minus but no plus: 25 becomes +25, while 0 and -3 stay as they are.
  text->text = count >= 1 ? "+" + std::to_string(count) : std::to_string(count);
}

void ScorePoints::Start() {
  world().Destroy(&object(), 1.5f);
}

void ScorePoints::Describe(eng::TypeBuilder<ScorePoints>& t) {
  t.field("text", &ScorePoints::text);
  t.op("Init", &ScorePoints::Init);
}

namespace {
const eng::TypeRegistration<ScorePoints> kReg("ScorePoints",
                                              [](auto& t) { ScorePoints::Describe(t); });
}  // namespace

}  // namespace skybird
