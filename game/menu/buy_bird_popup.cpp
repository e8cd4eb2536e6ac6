// Unlock popup: the rewarded advertisement that opens the second bird.
#include "game/menu/buy_bird_popup.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/menu/menu_bird_selector.h"
#include "game/profile/data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"

namespace skybird {

namespace {

// Runs one rewarded-advertisement request from the button press to its outcome. OnClickAdsSeagul
// mutes the sounds and puts three handlers on AdsManager's static hooks; each handler turns the
// sounds back on and takes itself off its hook. A reward marks the bird as opened in the profile,
// saves it and restarts the selector, which reads that same profile. The hooks are shared by all
// requests, so a handler left on would answer a later one too.
const eng::TypeRegistration<BuyBirdPopup> kReg("BuyBirdPopup",
                                               [](auto& t) { BuyBirdPopup::Describe(t); });

constexpr std::size_t kSeagull = 1;

void SetSounds(bool on) {
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(on);
}

}  // namespace

void BuyBirdPopup::Describe(eng::TypeBuilder<BuyBirdPopup>& t) {
  t.field("seagul", &BuyBirdPopup::seagul);
  t.field("menuBirdSelector", &BuyBirdPopup::menuBirdSelector);
  t.op("Open", &BuyBirdPopup::Open);
  t.op("OnClickAdsSeagul", &BuyBirdPopup::OnClickAdsSeagul);
  t.op("OnClose", &BuyBirdPopup::OnClose);
}

void BuyBirdPopup::Open() {
  if (eng::Object* panel = seagul.get()) panel->SetActive(true);
  object().SetActive(true);
}

void BuyBirdPopup::OnClose() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowAd();
  object().SetActive(false);
}

void BuyBirdPopup::OnClickAdsSeagul() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) {
    eng::Log::Warning("BuyBirdPopup: no AdsManager; the bird cannot be unlocked now");
    return;
  }
  // Handlers added while another request runs would answer that request instead.
  if (ads->rewardedInProgress()) {
    eng::Log::Warning("BuyBirdPopup: an advertisement is already on its way; press ignored");
    return;
  }
  SetSounds(false);
  // The handlers go on before the request starts, so an answer given during ShowRewardedAd itself
  // still finds them.
  AdsManager::Reward.Add(this, &BuyBirdPopup::Reward);
  AdsManager::AdsFailed.Add(this, &BuyBirdPopup::OnFailAds);
  AdsManager::OnAdsClosed.Add(this, &BuyBirdPopup::OnAdsClosed);
  ads->ShowRewardedAd();
}

void BuyBirdPopup::Reward() {
  SetSounds(true);
  AdsManager::Reward.Remove(this, &BuyBirdPopup::Reward);
  object().SetActive(false);
  Data* data = Data::Instance();
  // Index 1 must exist, so a list of one record or none is refused before anything is written; by
  // then the handler is off its hook and the popup hidden.
  if (!data || data->birdsData.birds.size() <= kSeagull) {
    eng::Log::Warning("BuyBirdPopup: the profile holds no second bird; nothing unlocked");
    return;
  }
  data->birdsData.birds[kSeagull].isOpened = true;
  data->SaveBirds();
  // Comes after the record is opened, since Init asks the profile which birds are available.
  if (MenuBirdSelector* selector = menuBirdSelector.get()) selector->Init();
  AdsManager::RefreshAd();
}

// The Reward handler stays on its hook here, so closing does not by itself give up a reward still
// to come.
void BuyBirdPopup::OnAdsClosed() {
  SetSounds(true);
  AdsManager::AdsFailed.Remove(this, &BuyBirdPopup::OnFailAds);
  AdsManager::OnAdsClosed.Remove(this, &BuyBirdPopup::OnAdsClosed);
}

void BuyBirdPopup::OnFailAds() {
  SetSounds(true);
  AdsManager::Reward.Remove(this, &BuyBirdPopup::Reward);
  AdsManager::AdsFailed.Remove(this, &BuyBirdPopup::OnFailAds);
  AdsManager::OnAdsClosed.Remove(this, &BuyBirdPopup::OnAdsClosed);
}

}  // namespace skybird
