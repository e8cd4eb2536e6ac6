// The level camera's chase of the bird and its view size by height.
#include "game/play/main_camera.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "game/play/game_controller.h"

namespace skybird {

// Chases the bird's height with a share of the remaining gap each frame and eases the orthographic
// size toward a range set by that height. Start records the resting position that Update uses both
// as the glide's goal and as the camera's lead over the bird. While the bird is at or below height
// 0 the camera glides home and narrows its view; above it, the chase and the size steps run
// instead.
void MainCamera::Start() {
  birdIndex = GameController::SelectedBirdIndex() + 1;
  startCameraPosition = transform().position();
  if (!object().GetComponent<eng::Camera>())
    eng::Log::Warning("MainCamera on '" + object().path() +
                      "' has no Camera; it follows the bird but cannot change the view size");
}

void MainCamera::Update() {
  if (!birdTransform) return;
  eng::Camera* camera = object().GetComponent<eng::Camera>();
  const float dt = world().time().deltaTime;
  const float y = birdTransform->transform().position().y;
  if (y <= 0) {
    homeTween_.Kill();
    homeTween_ = eng::Tweens::MoveY(object(), startCameraPosition.y, 1);
    // The shrink runs at 5 units a second times birdIndex and stops once the size is under 10.
    if (camera && camera->orthographicSize >= 10)
      camera->orthographicSize -= dt * static_cast<float>(birdIndex) * 5;
    return;
  }
  const float index = static_cast<float>(GameController::SelectedBirdIndex());
  // The gap is zero when the camera stands startCameraPosition.y above the bird. With the bird at
  // 30, a start height of 2 and the camera at 27 the gap is 5; index 0 and a 0.02 s frame give a
  // step of 0.5, index 1 gives 2.
  const float step = (y - transform().position().y + startCameraPosition.y) * dt * 5 *
                     static_cast<float>(birdIndex) * (index + 1);
  // Along the camera's own up, which a collision shake turns a little.
  transform().Translate(transform().rotation() * eng::Vec3(0, step, 0));
  if (!camera) return;
  if (camera->orthographicSize < 23 && y > 120) camera->orthographicSize += 2 * dt;
  if (camera->orthographicSize < 18) camera->orthographicSize += 2 * dt;
  // The band from 18 to 18.2 is left alone, so below 120 the size settles there instead of growing
  // and shrinking on alternate frames.
  if (camera->orthographicSize > 18.2f && y < 120) camera->orthographicSize -= 2 * dt;
}

namespace {
const eng::TypeRegistration<MainCamera> kReg("MainCamera", [](auto& t) {
  t.field("birdTransform", &MainCamera::birdTransform);
  t.field("startCameraPosition", &MainCamera::startCameraPosition);
  t.field("birdIndex", &MainCamera::birdIndex);
});
}  // namespace

}  // namespace skybird
