// Controls shown with the pause window.
#include "game/play/shown_while_paused.h"

#include "game/play/gameplay_ui.h"

namespace skybird {

// Polls the window's state instead of being told of changes. Without a target it does nothing; a
// missing HUD or pause window counts as closed, so the target is switched off.
void ShownWhilePaused::Update() {
  eng::Object* shown = target.get();
  if (!shown) return;
  const GameplayUI* ui = GameplayUI::Instance();
  const eng::Object* pause = ui ? ui->pauseWind.get() : nullptr;
  const bool open = pause && pause->activeInHierarchy();
  // Compares the target's own switch, so SetActive runs only on a change.
  if (shown->activeSelf() != open) shown->SetActive(open);
}

void ShownWhilePaused::Describe(eng::TypeBuilder<ShownWhilePaused>& t) {
  t.field("target", &ShownWhilePaused::target);
}

namespace {
const eng::TypeRegistration<ShownWhilePaused> kReg(
    "ShownWhilePaused", [](auto& t) { ShownWhilePaused::Describe(t); });
}  // namespace

}  // namespace skybird
