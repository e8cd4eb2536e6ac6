// A self-contained panel with its own rewarded advertisement that counts the rewards earned.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "platform/ads/rewarded_ad.h"

namespace eng {
class Text;
}

namespace skybird {

/// Loads its advertisement whenever its object becomes active; a button bound to
/// ShowRewardedAd shows it once loaded. Each reward adds one to `coints` and shows
/// "Coints: N"; the player's coins are not touched.
class MobAdsRewarded : public eng::Component {
 public:
  std::shared_ptr<platform::RewardedAd> rewardedAd;
  eng::Handle<eng::Text> cointsText;
  int coints = 0;
  /// The rewarded placement; from the build settings unless content sets it.
  std::string rewardedUnitId;

  /// Shows the advertisement if it has loaded; does nothing otherwise.
  void ShowRewardedAd();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(eng::TypeBuilder<MobAdsRewarded>& t);

 private:
  void HandleUserEarnedReward(const platform::AdReward& reward);
};

}  // namespace skybird
