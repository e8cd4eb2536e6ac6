// A flying obstacle's curve and amplitude draws and its travel to the left.
#include "game/world/flying.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/play/game_controller.h"

namespace skybird {

void Flying::Start() {
  eng::Random& random = world().random();
  selectedCurveIndex = random.Range(0, static_cast<int>(traectories.size()));
  startYposition = transform().position().y;
  heightDelta = random.Range(-maxHeightDelta, maxHeightDelta);
  Barrier::Start();
}

void Flying::Update() {
  Barrier::Update();
  const eng::Vec3 p = transform().position();
  if (p.x < static_cast<float>(destroyAtX) && !object().removalPending())
    world().Destroy(&object());
  if (speed == 0) return;

  // Without a game controller (a scene that is no level) the world runs at its base speed.
  const GameController* gc = GameController::Instance();
  const float gameSpeed = gc ? gc->speed : 1.0f;
  const float x = p.x - 50 * gameSpeed * speed * world().time().deltaTime;
  float rise = 1;  // no curve: the whole amplitude
  if (selectedCurveIndex >= 0 && selectedCurveIndex < static_cast<int>(traectories.size())) {
    const float e =
        traectories[static_cast<std::size_t>(selectedCurveIndex)].Evaluate((x + 50) / 100);
    rise = 1 - e;
  }
  const float y = startYposition + rise * static_cast<float>(heightDelta);
  transform().setPosition({x, y, 0});
}

void Flying::CheckContent(std::vector<std::string>& problems) const {
  Barrier::CheckContent(problems);
  const std::string& tag = object().tag();
  if (tag.find("Fly") == std::string::npos && tag.find("Heavy") == std::string::npos)
    problems.push_back(
        "field 'tag': must contain \"Fly\" or \"Heavy\" (droppings hit only "
        "those), is \"" +
        tag + "\"");
}

namespace {
const eng::TypeRegistration<Flying> kReg("Flying", [](auto& t) { Flying::DescribeFlying(t); });
}  // namespace

}  // namespace skybird
