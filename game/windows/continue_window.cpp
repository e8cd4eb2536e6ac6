// Continue offer: the price, the real-time countdown, the coin and advertisement continues.
#include "game/windows/continue_window.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/device/system_language.h"
#include "game/menu/localization.h"
#include "game/menu/localize_now.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/profile/data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {

const eng::TypeRegistration<ContinueWindow> kReg("ContinueWindow",
                                                 [](auto& t) { ContinueWindow::Describe(t); });

// The bar gains kStep every kTick seconds of real time; it is full once past 1 (101 steps in
// single precision, about 3 s).
constexpr float kStep = 0.01f;
constexpr double kTick = 0.03;
// Shots a continue gives.
constexpr int kContinueShots = 16;

void SetSounds(bool isPlay) {
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(isPlay);
}

}  // namespace

std::string ContinueWindow::PriceText(int price) const {
  const std::string number = std::to_string(price);
  const Localization* words = priceFormat.get();
  if (!words) return "for " + number;
  std::string text = words->TextFor(LabelLanguage());
  const std::size_t at = text.find("{}");
  if (at == std::string::npos) return text + " " + number;
  return text.replace(at, 2, number);
}

void ContinueWindow::Describe(eng::TypeBuilder<ContinueWindow>& t) {
  t.field("timerBarImage", &ContinueWindow::timerBarImage);
  t.field("continueForMoney", &ContinueWindow::continueForMoney);
  t.field("priceTxt", &ContinueWindow::priceTxt);
  t.field("priceFormat", &ContinueWindow::priceFormat);
  t.property("wait", &ContinueWindow::waitId, &ContinueWindow::ignoreWaitId);
  t.field("price", &ContinueWindow::price);

  t.op("Init", &ContinueWindow::Init);
  t.op("OnClickForMoney", &ContinueWindow::OnClickForMoney);
  t.op("OnContinueButton", &ContinueWindow::OnContinueButton);
  t.op("Reward", &ContinueWindow::Reward);
  t.op("OnAdsClosed", &ContinueWindow::OnAdsClosed);
  t.op("OnFailAds", &ContinueWindow::OnFailAds);
  t.op("Loose", &ContinueWindow::Loose);
}

void ContinueWindow::Awake() {
  if (!timerBarImage.get())
    eng::Log::Warning("ContinueWindow: no timerBarImage set; the countdown is not shown");
}

void ContinueWindow::Init() {
  // Opened mid-frame at the end of an attempt: its words must be right in this frame.
  LocalizeNow(object());
  // A second Init must not leave an older countdown running beside the new one.
  if (wait) StopRoutine(wait);
  wait = StartRoutine(Countdown());

  const GameController* gc = GameController::Instance();
  if (!gc) eng::Log::Warning("ContinueWindow: no GameController; pricing as level 0");
  price = (gc ? gc->levelNumber : 0) * 100 + 500;

  const Data* data = Data::Instance();
  const bool canPay = data && data->coins >= price;
  if (eng::Object* button = continueForMoney.get()) button->SetActive(canPay);
  if (eng::Text* label = priceTxt.get()) label->text = PriceText(price);
}

eng::Routine ContinueWindow::Countdown() {
  float t = 0;
  if (eng::Image* bar = timerBarImage.get()) bar->setFillAmount(t);
  co_await eng::WaitRealSeconds(kTick);
  for (;;) {
    t += kStep;
    if (t > 1) {
      Loose();
      co_return;
    }
    if (eng::Image* bar = timerBarImage.get()) bar->setFillAmount(t);
    co_await eng::WaitRealSeconds(kTick);
  }
}

void ContinueWindow::OnClickForMoney() {
  Data* data = Data::Instance();
  // Only a payment the profile took buys the continue; a refused one leaves the offer open.
  if (!data || !data->AddCoins(-price)) {
    eng::Log::Warning("ContinueWindow: the payment of " + std::to_string(price) +
                      " coins was refused; no continue");
    return;
  }
  Reward();
}

void ContinueWindow::OnContinueButton() {
  StopRoutine(wait);
  SetSounds(false);
  // The manager binds the three outcomes to this request and retires them when it ends.
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->RequestRewarded(*this, &ContinueWindow::Reward, &ContinueWindow::OnFailAds,
                         &ContinueWindow::OnAdsClosed);
    return;
  }
  eng::Log::Warning("ContinueWindow: no AdsManager; the advertisement continue fails");
  OnFailAds();
}

void ContinueWindow::Reward() {
  SetSounds(true);
  GameController* gc = GameController::Instance();
  if (!gc) {
    eng::Log::Warning("ContinueWindow: no GameController; nothing to continue");
  } else {
    gc->AddBullets(kContinueShots, {}, true);
    gc->isGameOvered = false;
    gc->StartRoutine(gc->ContinueRoutine());
    if (BirdController* bc = BirdController::Instance()) bc->Shot();
  }
  StopRoutine(wait);
  object().SetActive(false);
}

// Closed without the reward: the offer stays open with its bar stopped, until the player asks
// again or pays (or leaves with the back button).
void ContinueWindow::OnAdsClosed() {
  SetSounds(true);
}

void ContinueWindow::OnFailAds() {
  SetSounds(true);
  Loose();
}

void ContinueWindow::Loose() {
  GameplayUI* ui = GameplayUI::Instance();
  if (eng::Object* finalWindow = ui ? ui->FinalWindow.get() : nullptr)
    finalWindow->SetActive(true);
  else
    eng::Log::Warning("ContinueWindow: no result window in the HUD");
  StopRoutine(wait);
  object().SetActive(false);
  const GameController* gc = GameController::Instance();
  Data* data = Data::Instance();
  if (gc && data && !data->AddCoins(gc->points))
    eng::Log::Warning("ContinueWindow: the attempt's " + std::to_string(gc->points) +
                      " points were not added to the coins");
}

}  // namespace skybird
