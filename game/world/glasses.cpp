// The sunglasses' pick-up: cue, glow fade, frozen zoom, achievement and the stronger kick.
#include "game/world/glasses.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/play/bird_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/game_services.h"

namespace skybird {

void Glasses::Start() {
  Bonus::Start();
  startColor = BackGlow ? BackGlow->color : eng::Color{1, 1, 1, 1};
}

void Glasses::OnCollision() {
  Bonus::OnCollision();
  if (AudioManager* audio = AudioManager::Instance()) audio->OnThugLifePlay();
  StartRoutine(GlowDisablng());
  StartRoutine(CameraEffect());
  if (GameServices* services = GameServices::Instance()) services->SubmitSunglassesAchivement();
  if (BirdController* bc = BirdController::Instance()) bc->forceFactor *= 1.5f;
}

void Glasses::Destroy() {
  Bonus::Destroy();
}

eng::Routine Glasses::GlowDisablng() {
  if (!BackGlow) co_return;
  // Counted in tenths, so the tenth colour is the last whatever the float steps add up to.
  for (int tenths = 10; tenths > 0; --tenths) {
    if (!BackGlow) co_return;
    const eng::Color c = startColor;
    BackGlow->color = {c.r, c.g, c.b, static_cast<float>(tenths) / 10.0f};
    co_await eng::WaitRealSeconds(0.03);
  }
  if (BackGlow) world().Destroy(&BackGlow->object());
}

eng::Routine Glasses::CameraEffect() {
  eng::Time& time = world().time();
  time.timeScale = 0;
  // Looked up at each step: the camera may go while the game is frozen.
  for (int i = 0; i < 20; ++i) {
    if (eng::Camera* camera = eng::Camera::Main(world())) camera->orthographicSize -= 0.25f;
    co_await eng::WaitRealSeconds(0.1);
  }
  for (int i = 0; i < 10; ++i) {
    if (eng::Camera* camera = eng::Camera::Main(world())) camera->orthographicSize += 0.5f;
    co_await eng::WaitRealSeconds(0.05);
  }
  time.timeScale = 1;
}

void Glasses::Describe(eng::TypeBuilder<Glasses>& t) {
  Bonus::DescribeBonus(t);
  t.field("BackGlow", &Glasses::BackGlow);
  t.field("startColor", &Glasses::startColor);
}

namespace {
const eng::TypeRegistration<Glasses> kReg("Glasses", [](auto& t) { Glasses::Describe(t); });
}  // namespace

}  // namespace skybird
