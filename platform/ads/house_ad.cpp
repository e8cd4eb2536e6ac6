// House advertisements: loading through the SDK's worker, showing, and raising their events.
#include "platform/ads/house_ad.h"

#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "platform/ads/house_ads.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"

namespace skybird::platform {

const char* AdStateName(AdState state) {
  switch (state) {
    case AdState::New:
      return "New";
    case AdState::Loading:
      return "Loading";
    case AdState::Loaded:
      return "Loaded";
    case AdState::Failed:
      return "Failed";
    case AdState::Showing:
      return "Showing";
    case AdState::Closed:
      return "Closed";
  }
  return "?";
}

namespace {

const char* FormatName(HouseAd::Format f) {
  return f == HouseAd::Format::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

HouseAd::HouseAd(Format format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}

HouseAd::~HouseAd() = default;

void HouseAd::LoadAd(const AdRequest&) {
  if (state_ == AdState::Loading || state_ == AdState::Showing || state_ == AdState::Closed) {
    eng::Log::Warning(std::string("ads: load of a ") + FormatName(format_) + " advertisement (" +
                      unitId_ + ") ignored while it is " + AdStateName(state_));
    return;
  }
  const std::weak_ptr<HouseAd> self = weak_from_this();
  if (self.expired()) {
    // Without an owner the answer could not find the advertisement again.
    eng::Log::Error("ads: an advertisement must be kept in a std::shared_ptr to load");
    state_ = AdState::Failed;
    return;
  }
  state_ = AdState::Loading;
  const std::uint64_t attempt = ++attempt_;
  // The draw happens here on the frame-loop thread; the worker only makes the answer wait.
  const bool filled = HouseAds::Get().DrawFill();
  HouseAds::Get().AfterLoadDelay([self, attempt, filled] {
    if (std::shared_ptr<HouseAd> ad = self.lock()) ad->FinishLoad(attempt, filled);
  });
}

void HouseAd::FinishLoad(std::uint64_t attempt, bool filled) {
  if (attempt != attempt_ || state_ != AdState::Loading) return;
  if (filled) {
    state_ = AdState::Loaded;
    OnAdLoaded.Invoke();
  } else {
    state_ = AdState::Failed;
    OnAdFailedToLoad.Invoke(AdError{AdError::Code::NoFill, "no house advertisement to serve"});
  }
}

bool HouseAd::Show() {
  if (state_ != AdState::Loaded) {
    eng::Log::Warning(std::string("ads: a ") + FormatName(format_) + " advertisement (" + unitId_ +
                      ") cannot be shown while it is " + AdStateName(state_));
    return false;
  }
  state_ = AdState::Showing;
  if (HouseAds::Get().Present(*this)) return true;
  // Whoever waits for the close must still hear it, or a paused game would wait for ever.
  const std::weak_ptr<HouseAd> self = weak_from_this();
  eng::MainThreadDispatcher::Get().Post([self] {
    if (std::shared_ptr<HouseAd> ad = self.lock()) ad->Closed();
  });
  return true;
}

void HouseAd::CountdownEnded() {
  if (state_ == AdState::Showing) OnCountdownEnded();
}

void HouseAd::Closed() {
  if (state_ != AdState::Showing) return;
  state_ = AdState::Closed;
  OnClosing();
  OnAdClosed.Invoke();
}

void RewardedAd::OnCountdownEnded() {
  earned_ = true;
}

void RewardedAd::OnClosing() {
  // Paid as the player leaves the advertisement, not while it still covers the game: what the
  // reward resumes (a continue, free shots) must not run unseen behind it.
  if (!earned_ || paid_) return;
  paid_ = true;
  OnUserEarnedReward.Invoke(AdReward{});
}

eng::Json HouseAdCodec::Write(const HouseAd* ad) {
  if (!ad) return nullptr;
  return eng::Json{{"unitId", ad->unitId()}, {"state", AdStateName(ad->state())}};
}

bool HouseAdCodec::Read(bool isNull, eng::FieldReader& r) {
  if (isNull) return true;
  r.Fail("an advertisement is made by the game; content can only leave it empty (null)");
  return false;
}

}  // namespace skybird::platform
