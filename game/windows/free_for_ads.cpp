// Free shots offer: the button's slides, the lengthening countdown and the advertisement.
#include "game/windows/free_for_ads.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {

const eng::TypeRegistration<FreeForAds> kReg("FreeForAds",
                                             [](auto& t) { FreeForAds::Describe(t); });

// The button's travel between its resting place out of sight and its place in view.
constexpr int kSlideRise = 90;
constexpr float kSlideSeconds = 0.3f;
// Countdown steps, and the waits between them: kFirstWait + step x kWaitGrowth seconds.
constexpr int kSteps = 100;
constexpr double kFirstWait = 0.0025;
constexpr double kWaitGrowth = 0.0015;
constexpr int kFreeShots = 21;

void SetSounds(bool isPlay) {
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(isPlay);
}

// Game time is stopped whenever the level is paused or over, and the button must still move
// then (the result window withdraws it, the bar can run out during a pause).
void SlideTo(eng::Object& button, float y, bool snapping) {
  eng::Tweens::LocalMoveY(button, y, kSlideSeconds, snapping).SetRealTime();
}

void StartContinueRoutine() {
  if (GameController* gc = GameController::Instance())
    gc->StartRoutine(gc->ContinueRoutine());
  else
    eng::Log::Warning("FreeForAds: no GameController to resume");
}

}  // namespace

void FreeForAds::Describe(eng::TypeBuilder<FreeForAds>& t) {
  t.field("bar", &FreeForAds::bar);
  t.field("button", &FreeForAds::button);
  t.field("startBtnY", &FreeForAds::startBtnY);
  t.property("timer", &FreeForAds::timerId, &FreeForAds::ignoreTimerId);
  t.field("i", &FreeForAds::i);

  t.op("Init", &FreeForAds::Init);
  t.op("OnButton", &FreeForAds::OnButton);
  t.op("StopAndHide", &FreeForAds::StopAndHide);
  t.op("Reward", &FreeForAds::Reward);
  t.op("OnAdsClosed", &FreeForAds::OnAdsClosed);
  t.op("RewardFailed", &FreeForAds::RewardFailed);
}

void FreeForAds::Awake() {
  if (eng::Button* b = button.get())
    startBtnY = static_cast<int>(std::trunc(b->transform().localPosition().y));
  else
    eng::Log::Warning("FreeForAds: no button set; the offer cannot be shown");
}

void FreeForAds::Init() {
  i = 0;
  if (timer) return;
  SlideIn();
  timer = StartRoutine(Countdown());
}

eng::Routine FreeForAds::Countdown() {
  i = 0;
  co_await eng::WaitRealSeconds(kFirstWait);
  for (;;) {
    if (eng::Image* b = bar.get()) b->setFillAmount(static_cast<float>(i) / kSteps);
    ++i;
    if (i >= kSteps) {
      SlideOut();
      timer = {};
      co_return;
    }
    co_await eng::WaitRealSeconds(kFirstWait + i * kWaitGrowth);
  }
}

void FreeForAds::OnButton() {
  // A press while the button slides away comes after the offer ran out or was withdrawn.
  if (!timer) return;
  // The handle stays in `timer`: later Inits of this attempt only reset the step.
  StopRoutine(timer);
  if (GameController* gc = GameController::Instance()) gc->PauseGame();
  SetSounds(false);
  // The manager binds the three outcomes to this request and retires them when it ends.
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->RequestRewarded(*this, &FreeForAds::Reward, &FreeForAds::RewardFailed,
                         &FreeForAds::OnAdsClosed);
    return;
  }
  eng::Log::Warning("FreeForAds: no AdsManager; resuming without free shots");
  RewardFailed();
}

void FreeForAds::StopAndHide() {
  if (!timer) return;
  StopRoutine(timer);
  SlideOut();
  timer = {};
}

void FreeForAds::Reward() {
  SetSounds(true);
  if (GameController* gc = GameController::Instance()) gc->AddBullets(kFreeShots, {}, true);
  if (BirdController* bc = BirdController::Instance()) bc->Shot();
}

void FreeForAds::OnAdsClosed() {
  SetSounds(true);
  if (GameController* gc = GameController::Instance()) gc->IsHelpedAds = true;
  StartContinueRoutine();
  SlideOut();
}

// IsHelpedAds stays false here; the offer is spent all the same, because `timer` still holds
// its handle and Init then only resets the step.
void FreeForAds::RewardFailed() {
  StartContinueRoutine();
  SetSounds(true);
  SlideOut();
}

void FreeForAds::SlideIn() {
  if (eng::Button* b = button.get())
    SlideTo(b->object(), static_cast<float>(startBtnY + kSlideRise), true);
}

void FreeForAds::SlideOut() {
  if (eng::Button* b = button.get()) SlideTo(b->object(), static_cast<float>(startBtnY), false);
}

}  // namespace skybird
