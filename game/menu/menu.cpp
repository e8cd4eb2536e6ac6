// Main menu: what it shows and offers when it starts, the coin roll and the way out.
#include "game/menu/menu.h"

#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/storage/prefs_store.h"
#include "engine/tween/tweens.h"
#include "game/menu/buy_bird_popup.h"
#include "game/menu/privacy_notice.h"
#include "game/menu/rate_us.h"
#include "game/play/timer.h"
#include "game/profile/data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {

const eng::TypeRegistration<Menu> kReg("Menu", [](auto& t) { Menu::Describe(t); });

// The app start on which the rate-us window comes.
constexpr int kRateUsEntry = 2;
constexpr float kCoinRollSeconds = 0.5f;

// Stars of level NUMBER, 0 when the profile has no such record.
int StarsOf(const std::vector<LevelData>& levels, int number) {
  for (const LevelData& level : levels)
    if (level.levelNumber == number) return level.starsCount;
  return 0;
}

bool Opened(const Birds& birds, std::size_t index) {
  return index < birds.birds.size() && birds.birds[index].isOpened;
}

}  // namespace

void Menu::Describe(eng::TypeBuilder<Menu>& t) {
  t.field("scoresRecord", &Menu::scoresRecord);
  t.field("coins", &Menu::coins);
  t.field("rateUS", &Menu::rateUS);
  t.field("buyBirdPopup", &Menu::buyBirdPopup);
  t.field("privacyNotice", &Menu::privacyNotice);
  t.op("UpdateCoins", &Menu::UpdateCoins);
  t.op("OnExitButton", &Menu::OnExitButton);
}

Menu::Offer Menu::ChooseOffer(const std::vector<LevelData>& levels, const Birds& birds) {
  if (StarsOf(levels, 4) >= 1 && StarsOf(levels, 10) == 0 && !Opened(birds, 1))
    return Offer::UnlockPopup;
  if (StarsOf(levels, 15) < 1 || StarsOf(levels, 20) != 0 || Opened(birds, 2))
    return Offer::Interstitial;
  return Offer::None;
}

void Menu::Awake() {
  if (AudioManager* audio = AudioManager::Instance()) audio->ToMenu();
}

void Menu::Start() {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("Menu: no profile; the menu shows nothing of the player's");
    return;
  }
  if (data->entries == kRateUsEntry)
    if (RateUS* window = rateUS.get()) window->object().SetActive(true);
  if (eng::Text* label = scoresRecord.get())
    label->text = std::to_string(data->heightRecord) + "km";
  if (eng::Text* label = coins.get()) label->text = std::to_string(data->coins);
  data->UpdateCoins.Add(this, &Menu::UpdateCoins);
  // A level may have left the game frozen.
  world().time().timeScale = 1;

  // One thing at a time: the notice of what is sent before any offer.
  if (PrivacyNotice* notice = privacyNotice.get(); notice && notice->ShowIfNotSeen()) return;
  if (Timer::UnscaledNow() < AdsManager::nextAdsTime) return;
  switch (ChooseOffer(data->GetLevels(), data->birdsData)) {
    case Offer::UnlockPopup:
      if (BuyBirdPopup* popup = buyBirdPopup.get()) popup->Open();
      break;
    case Offer::Interstitial:
      if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd();
      break;
    case Offer::None:
      break;
  }
}

void Menu::Update() {
  if (eng::Device::BackPressed()) OnExitButton();
}

void Menu::OnDestroy() {
  if (Data* data = Data::Instance()) data->UpdateCoins.Remove(this, &Menu::UpdateCoins);
}

void Menu::UpdateCoins() {
  eng::Text* label = coins.get();
  const Data* data = Data::Instance();
  if (!label || !data) return;
  int shown = 0;
  const std::string& text = label->text;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), shown);
  // A label that shows no number rolls from the count itself, that is, it just shows it.
  if (ec != std::errc() || end != text.data() + text.size()) shown = data->coins;
  eng::Handle<eng::Text> target(label);
  // A roll already running is left alone: each writes where it has got to, the later last.
  eng::Tweens::ToInt(
      *this, [shown] { return shown; },
      [target](int v) {
        if (target) target->text = std::to_string(v);
      },
      data->coins, kCoinRollSeconds);
}

void Menu::OnExitButton() {
  // Everything is saved as it changes; the flush makes sure the last of it is on the disk.
  if (Data::Instance()) Data::Store().Flush();
  eng::Device::RequestQuit();
}

}  // namespace skybird
