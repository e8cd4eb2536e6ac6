// MobAdsSimple: the interstitial placement, with no behaviour of its own.
#include "game/services/mob_ads_simple.h"

#include "engine/core/type_registry.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

const eng::TypeRegistration<MobAdsSimple> kReg("MobAdsSimple", [](auto& t) {
  t.field("interstitialUnitId", &MobAdsSimple::interstitialUnitId);
});

}  // namespace

void MobAdsSimple::Awake() {
  if (interstitialUnitId.empty()) interstitialUnitId = BuildSettings::Current().interstitialUnitId;
}

}  // namespace skybird
