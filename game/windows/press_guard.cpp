// Holds a freshly opened window's buttons back for a moment.
#include "game/windows/press_guard.h"

#include "engine/core/object.h"

namespace skybird {

void PressGuard::OnEnable() {
  Restore();
  std::vector<eng::Button*> buttons;
  object().GetComponentsInChildren(buttons, true);
  for (eng::Button* b : buttons) {
    if (!b->interactable) continue;  // one switched off on purpose stays off
    b->interactable = false;
    held_.emplace_back(b);
  }
  StartRoutine(Release());
}

void PressGuard::OnDisable() {
  Restore();
}

eng::Routine PressGuard::Release() {
  co_await eng::WaitRealSeconds(seconds);
  Restore();
}

void PressGuard::Restore() {
  for (auto& b : held_)
    if (b) b->interactable = true;
  held_.clear();
}

void PressGuard::Describe(eng::TypeBuilder<PressGuard>& t) {
  t.field("seconds", &PressGuard::seconds);
}

namespace {
const eng::TypeRegistration<PressGuard> kReg("PressGuard",
                                             [](auto& t) { PressGuard::Describe(t); });
}  // namespace

}  // namespace skybird
