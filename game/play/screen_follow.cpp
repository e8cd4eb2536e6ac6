// Pins a pop-up's label to the screen point of the world object it belongs to.
#include "game/play/screen_follow.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

namespace skybird {

void ScreenFollow::Awake() {
  eng::Canvas* canvas = eng::UiLayout::CanvasOf(object());
  if (!target && canvas) target = canvas->object().parent();
  // Through the main camera, pop-ups draw with the level and under the HUD and its windows.
  if (canvas) canvas->renderCamera = eng::Camera::Main(world());
  Place();
  StartRoutine(Follow());
}

eng::Routine ScreenFollow::Follow() {
  // Frame waits resume after every frame hook (the camera has followed the bird by then) and
  // before drawing.
  while (true) {
    co_await eng::WaitNextFrame();
    Place();
  }
}

void ScreenFollow::Place() {
  eng::Object* at = target.get();
  if (!rect_ || !canvas_ || foundUnder_ != object().parent()) {
    rect_ = eng::Handle<eng::UiRect>(object().GetComponent<eng::UiRect>());
    canvas_ = eng::Handle<eng::Canvas>(eng::UiLayout::CanvasOf(object()));
    foundUnder_ = object().parent();
  }
  eng::UiRect* rect = rect_.get();
  eng::Canvas* canvas = canvas_.get();
  eng::Camera* camera = eng::Camera::Main(world());
  if (!at || !rect || !canvas || !camera) return;
  const eng::Vec2 pixel = camera->WorldToScreen(at->transform().position());
  if (auto local = eng::UiLayout::CanvasFrame(*canvas).ToLocal(pixel))
    rect->anchoredPosition = *local;
}

void ScreenFollow::Describe(eng::TypeBuilder<ScreenFollow>& t) {
  t.field("target", &ScreenFollow::target);
}

namespace {
const eng::TypeRegistration<ScreenFollow> kReg("ScreenFollow",
                                               [](auto& t) { ScreenFollow::Describe(t); });
}  // namespace

}  // namespace skybird
