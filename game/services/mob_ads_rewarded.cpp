// The rewarded panel: its own advertisement, loaded on activation, counting its rewards.
#include "game/services/mob_ads_rewarded.h"

#include "engine/ui/text.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

// Runs one rewarded advertisement per activation and counts what it pays out. Awake settles the
// placement, OnEnable builds and loads the advertisement from it and subscribes the reward
// handler, and OnDisable unsubscribes.
const eng::TypeRegistration<MobAdsRewarded> kReg("MobAdsRewarded",
                                                 [](auto& t) { MobAdsRewarded::Describe(t); });

}  // namespace

void MobAdsRewarded::Describe(eng::TypeBuilder<MobAdsRewarded>& t) {
  t.field("rewardedAd", &MobAdsRewarded::rewardedAd)
      .field("cointsText", &MobAdsRewarded::cointsText)
      .field("coints", &MobAdsRewarded::coints)
      .field("rewardedUnitId", &MobAdsRewarded::rewardedUnitId)
      .op("ShowRewardedAd", &MobAdsRewarded::ShowRewardedAd);
}

void MobAdsRewarded::Awake() {
  // A placement that is already set wins; the string must be filled before OnEnable, which builds
  // the advertisement from it.
  if (rewardedUnitId.empty()) rewardedUnitId = BuildSettings::Current().rewardedUnitId;
}

void MobAdsRewarded::OnEnable() {
  rewardedAd = std::make_shared<platform::RewardedAd>(rewardedUnitId);
  rewardedAd->LoadAd(platform::AdRequest{});
  rewardedAd->OnUserEarnedReward.Add(this, &MobAdsRewarded::HandleUserEarnedReward);
}

void MobAdsRewarded::OnDisable() {
  // The advertisement is shared and may outlive this panel, so the handler bound to `this` has to
  // come off.
  if (rewardedAd)
    rewardedAd->OnUserEarnedReward.Remove(this, &MobAdsRewarded::HandleUserEarnedReward);
}

void MobAdsRewarded::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

void MobAdsRewarded::HandleUserEarnedReward(const platform::AdReward&) {
  // Activation does not reset the count, so it carries on over reopenings; it also grows without a
  // label.
  ++coints;
  if (eng::Text* label = cointsText.get()) label->text = "Coints: " + std::to_string(coints);
}

}  // namespace skybird
