// A full-screen house advertisement between screens, closable after a short countdown.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/house_ad.h"

namespace skybird::platform {

class InterstitialAd : public HouseAd {
 public:
  explicit InterstitialAd(std::string unitId) : HouseAd(Format::Interstitial, std::move(unitId)) {}
};

}  // namespace skybird::platform

namespace eng {

/// Dumps show the advertisement's unit and state.
template <>
struct FieldCodec<std::shared_ptr<skybird::platform::InterstitialAd>> {
  static Json Write(const std::shared_ptr<skybird::platform::InterstitialAd>& a) {
    return skybird::platform::HouseAdCodec::Write(a.get());
  }
  static bool Read(std::shared_ptr<skybird::platform::InterstitialAd>&, const Json& j,
                   FieldReader& r) {
    return skybird::platform::HouseAdCodec::Read(j.is_null(), r);
  }
};

}  // namespace eng
