// The ammunition pop-up: its text, red for anything that is not a gain, and its 1.5 s life.
#include "game/play/shot_points.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace skybird {

void ShotPoints::Init(int count) {
  if (!text) return;
  if (count >= 1) {
    text->text = "+" + std::to_string(count);
    return;
  }
  text->text = std::to_string(count);
  text->color = eng::Color{1, 0, 0, 1};
}

void ShotPoints::Start() {
  world().Destroy(&object(), 1.5f);
}

void ShotPoints::Describe(eng::TypeBuilder<ShotPoints>& t) {
  t.field("text", &ShotPoints::text);
  t.op("Init", &ShotPoints::Init);
}

namespace {
const eng::TypeRegistration<ShotPoints> kReg("ShotPoints",
                                             [](auto& t) { ShotPoints::Describe(t); });
}  // namespace

}  // namespace skybird
