// Laying the segments of a scrolling chain.
#include "game/world/lines_spawner.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/world/line.h"

namespace skybird {

// Lays one segment at start and hooks itself to that segment's request, so each segment laid leads
// to the next and no update step is needed. The chain goes on only while every draw yields an
// object with a Line; a failure logs a warning and stops it.
void LinesSpawner::Start() {
  SpawnNext();
}

void LinesSpawner::SpawnNext() {
  if (lineTemplatesList.empty()) {
    eng::Log::Warning("LinesSpawner on '" + object().path() +
                      "': lineTemplatesList is empty; no segment is laid");
    return;
  }
  const int n = static_cast<int>(lineTemplatesList.size());
  const eng::TemplateRef& t =
      lineTemplatesList[static_cast<std::size_t>(world().random().Range(0, n))];
  // The spawner's own place serves for the first segment, and again if the previous one is gone or
  // has no end marker.
  eng::Vec3 place = transform().position();
  if (Line* prev = previousLine.get(); prev && prev->finishX)
    place = prev->finishX->transform().position();
  eng::Object* copy = t ? world().Instantiate(t, place, eng::Quat(1, 0, 0, 0)) : nullptr;
  Line* line = copy ? copy->GetComponent<Line>() : nullptr;
  if (!line) {
    // The chain would end here without a word; say why.
    eng::Log::Warning("LinesSpawner on '" + object().path() + "': template '" +
                      (t ? t->name() : std::string("(none)")) + "' gives no Line; the chain ends");
    return;
  }
  // Recorded only after the Line was found, so the handle never points at a failed copy.
  previousLine = line;
  line->xSpeed = speed;
  // Subscribed on the new segment alone; as a Line asks at most once, one segment brings at most
  // one successor.
  line->onNextSpawning.Add(this, &LinesSpawner::SpawnNext);
}

void LinesSpawner::Describe(eng::TypeBuilder<LinesSpawner>& t) {
  t.field("lineTemplatesList", &LinesSpawner::lineTemplatesList);
  t.field("previousLine", &LinesSpawner::previousLine);
  t.field("speed", &LinesSpawner::speed);
}

void LinesSpawner::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireEntries(lineTemplatesList, 1, "lineTemplatesList", "segments to lay", problems);
}

namespace {
const eng::TypeRegistration<LinesSpawner> kReg("LinesSpawner",
                                               [](auto& t) { LinesSpawner::Describe(t); });
}  // namespace

}  // namespace skybird
