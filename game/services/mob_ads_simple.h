// The interstitial placement's counterpart of MobAdsRewarded: it only names the placement.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace skybird {

/// Does nothing when its object becomes active; kept so content can name the placement.
class MobAdsSimple : public eng::Component {
 public:
  /// The interstitial placement; from the build settings unless content sets it.
  std::string interstitialUnitId;

  void Awake() override;
};

}  // namespace skybird
