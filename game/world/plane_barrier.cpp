// A plane's tilt, propellers and damage sequence.
#include "game/world/plane_barrier.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"

namespace skybird {

// Tilts the hull once at start, turns two propellers in opposite directions each frame, and
// crashes on the second hit. The tilt follows selectedCurveIndex, which Start() reads only after
// Flying::Start() has run. Shit() keeps its stage in shitsCount, and a missing game controller
// costs the first hit its points but not its effect.
float PlaneBarrier::TiltFor(int curveIndex) {
  if (curveIndex == 1) return -15;
  if (curveIndex == 2) return 15;
  return 0;
}

void PlaneBarrier::Start() {
  Flying::Start();
  const float tilt = TiltFor(selectedCurveIndex);
  // Curve 1 turns the hull by -15 about x; curve 0 gives a tilt of 0 and leaves it as placed, as
  // does an empty body handle.
  if (eng::Object* hull = body.get(); hull && tilt != 0) hull->transform().Rotate({tilt, 0, 0});
}

void PlaneBarrier::Update() {
  Flying::Update();
  TurnPerFrame(rotor1, {0, 7, 0});
  TurnPerFrame(rotor2, {0, -7, 0});
}

void PlaneBarrier::Shit() {
  shitsCount += 1;
  GameController* gc = GameController::Instance();
  if (shitsCount == 1) {
    if (gc) gc->AddPoint(5, &object());
    SwitchOn(particle1);
  } else if (shitsCount == 2) {
    // This branch adds no points itself; the second hit's pay comes with Crush(). A third hit
    // counts to 3 and matches neither branch.
    SwitchOn(particle2);
    Crush();
  }
}

void PlaneBarrier::CheckContent(std::vector<std::string>& problems) const {
  Barrier::CheckContent(problems);
  RequirePart(body, "body", problems);
  RequirePart(rotor1, "rotor1", problems);
  RequirePart(rotor2, "rotor2", problems);
  RequirePart(particle1, "particle1", problems);
  RequirePart(particle2, "particle2", problems);
  // Content checks see objects that were never switched on, so inactive children count too.
  RequireTrigger(object().GetComponentInChildren<eng::Animator>(true), "Crush", problems);
}

void PlaneBarrier::Describe(eng::TypeBuilder<PlaneBarrier>& t) {
  Flying::DescribeFlying(t);
  t.field("body", &PlaneBarrier::body);
  t.field("rotor1", &PlaneBarrier::rotor1);
  t.field("rotor2", &PlaneBarrier::rotor2);
  t.field("particle1", &PlaneBarrier::particle1);
  t.field("particle2", &PlaneBarrier::particle2);
  t.field("shitsCount", &PlaneBarrier::shitsCount);
}

namespace {
const eng::TypeRegistration<PlaneBarrier> kReg("PlaneBarrier",
                                               [](auto& t) { PlaneBarrier::Describe(t); });
}  // namespace

}  // namespace skybird
