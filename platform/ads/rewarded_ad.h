// A house advertisement that pays the player once its countdown has run to the end.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/house_ad.h"

namespace skybird::platform {

/// Earns its reward when its countdown ends while shown and pays it (OnUserEarnedReward) at
/// most once, as the player closes it, right before Closed; closing (skipping) it before the
/// countdown ends gives no reward. Closed always follows, on the player's close.
class RewardedAd : public HouseAd {
 public:
  explicit RewardedAd(std::string unitId) : HouseAd(Format::Rewarded, std::move(unitId)) {}

  eng::Hook<const AdReward&> OnUserEarnedReward;

  bool earned() const { return earned_; }
  bool paid() const { return paid_; }

 protected:
  void OnCountdownEnded() override;
  void OnClosing() override;

 private:
  bool earned_ = false;
  bool paid_ = false;
};

}  // namespace skybird::platform

namespace eng {

/// Dumps show the advertisement's unit and state.
template <>
struct FieldCodec<std::shared_ptr<skybird::platform::RewardedAd>> {
  static Json Write(const std::shared_ptr<skybird::platform::RewardedAd>& a) {
    return skybird::platform::HouseAdCodec::Write(a.get());
  }
  static bool Read(std::shared_ptr<skybird::platform::RewardedAd>&, const Json& j, FieldReader& r) {
    return skybird::platform::HouseAdCodec::Read(j.is_null(), r);
  }
};

}  // namespace eng
