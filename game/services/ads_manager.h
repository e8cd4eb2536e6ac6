// The one place the game talks to the advertising SDK: interstitials and rewarded adverts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/hook.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"

namespace eng {
class Object;
}

namespace skybird {

/// Process-wide: lives in the start-up scene and survives every scene load.
///
/// Interstitials: ShowAd() asks for one at most once per 100 s of real play time
/// (Timer::UnscaledGameTime); every request, every closing of a rewarded advertisement and
/// RefreshAd() restart that cool-down. The interstitial is shown as soon as it has loaded.
///
/// Rewarded advertisements report through the process-wide hooks Reward, AdsFailed and
/// OnAdsClosed. A reward must reach only the window that asked for it, once, so every request
/// is retired when it ends (closed or failed): its handlers are taken off all three hooks,
/// whatever the asking window left there. Windows should ask through RequestRewarded, which
/// adds the three handlers bound to the window and needs no removal by hand; handlers added by
/// hand before ShowRewardedAd() work too and are retired the same way. Handlers of a window
/// that has gone away (or is going) are never called. One rewarded request runs at a time.
class AdsManager : public eng::Component, public eng::Singleton<AdsManager> {
 public:
  /// Seconds of real play time between two interstitial requests.
  static constexpr float kCoolDownSeconds = 100;

  /// Where a rewarded request is.
  enum class RewardedState {
    None,      ///< no request yet, or the last one is over
    Fetching,  ///< loading; the fader is shown
    Waiting,   ///< loaded, "AdRewarded" sent; shown at the next frame
    Showing,   ///< the advertisement is on screen
  };

  using Callback = std::function<void()>;

  /// Full-screen overlay shown while a rewarded advertisement is being fetched; a child of
  /// the manager's object, so it lives as long as the manager.
  eng::Handle<eng::Object> faderGO;
  /// The advertisement of the latest rewarded / interstitial request.
  std::shared_ptr<platform::RewardedAd> rewardedAd;
  std::shared_ptr<platform::InterstitialAd> interstitialAd;
  /// The placements; from the build settings unless content sets them.
  std::string interstitialUnitId;
  std::string rewardedUnitId;
  /// What a shown advertisement looks like (content: "ads/HouseAd").
  eng::TemplateRef houseAdTemplate;

  /// Earliest UnscaledGameTime at which the next interstitial may be requested.
  static float nextAdsTime;
  /// The player has earned the reward of the rewarded advertisement.
  static eng::Hook<> Reward;
  /// The rewarded advertisement could not be loaded.
  static eng::Hook<> AdsFailed;
  /// The rewarded advertisement was closed (after its reward, or before it, unpaid).
  static eng::Hook<> OnAdsClosed;

  /// Restarts the interstitial cool-down: nextAdsTime = play time now + 100.
  static void RefreshAd();
  /// Asks for an interstitial if the cool-down is over; does nothing otherwise.
  void ShowAd();
  /// Fetches and shows a rewarded advertisement; its outcome goes to the three hooks. Ignored
  /// (a warning) while another rewarded request runs.
  void ShowRewardedAd();

  /// What the asking windows call: binds the three outcomes to WINDOW for this request only,
  /// then asks for the advertisement. ON_REWARD runs at most once; ON_CLOSED follows it (or
  /// comes alone when the player left early); ON_FAILED runs alone when nothing could be
  /// loaded. None runs once the window has gone or is going. The handlers are retired when the
  /// request ends, so they need not (and cannot) be removed by hand. Any of them may be empty.
  /// While another rewarded request runs the request is refused: ON_FAILED runs at the start
  /// of the next frame and false is returned.
  bool RequestRewarded(eng::Component& window, Callback onReward, Callback onFailed,
                       Callback onClosed);
  /// The same with member operations of the window: RequestRewarded(*this, &W::Reward,
  /// &W::OnFailAds, &W::OnAdsClosed).
  template <class W>
  bool RequestRewarded(W& window, void (W::*onReward)(), void (W::*onFailed)(),
                       void (W::*onClosed)()) {
    W* w = &window;
    auto bind = [w](void (W::*m)()) -> Callback {
      if (!m) return {};
      return [w, m] { (w->*m)(); };
    };
    return RequestRewarded(window, bind(onReward), bind(onFailed), bind(onClosed));
  }

  RewardedState rewardedState() const { return rewardedState_; }
  bool rewardedInProgress() const { return rewardedState_ != RewardedState::None; }

  /// Creation: survive scene loads, initialise the SDK, hand it the overlay.
  void Awake() override;
  /// First frame: the first interstitial comes 100 s later at the earliest.
  void Start() override;
  void OnDestroy() override;

  static void Describe(eng::TypeBuilder<AdsManager>& t);

 private:
  // SDK event handlers of the rewarded advertisement.
  void ShowRewarded();
  void HandleRewardedAdClosed();
  void HandleRewardedAdFailedToShow(const platform::AdError& error);
  void HandleUserEarnedReward(const platform::AdReward& reward);

  eng::Routine InterstitialWait(std::shared_ptr<platform::InterstitialAd> ad);
  eng::Routine RewardedWait(std::shared_ptr<platform::RewardedAd> ad);
  void SetFader(bool shown);

  /// A rewarded request that has just ended, kept while its outcome runs on the hooks.
  struct EndedRequest {
    std::uint64_t serial = 0;
    const eng::Component* owner = nullptr;
    std::string key;  // the handlers RequestRewarded added; empty for a hand-made request
  };
  /// Ends the current request: its state and handlers leave the manager, so the outcome's
  /// handlers may ask again at once.
  EndedRequest EndRequest();
  /// Takes the ended request's handlers off the hooks.
  void RetireRequest(const EndedRequest& ended);
  static void SendStat(const char* name);

  // Content and scripts reach the static members through these.
  float NextAdsTimeValue() const { return nextAdsTime; }
  void SetNextAdsTimeValue(float t) { nextAdsTime = t; }
  void RefreshAdOperation() { RefreshAd(); }

  RewardedState rewardedState_ = RewardedState::None;
  std::uint64_t requestSerial_ = 0;  // numbers the rewarded requests
  bool rewardPaid_ = false;          // the current request has paid
  // The handlers RequestRewarded added for the current request (none for a hand-made one).
  const eng::Component* requestOwner_ = nullptr;
  std::string requestKey_;
};

}  // namespace skybird

namespace eng {

/// Written and read by name ("Fetching").
template <>
struct FieldCodec<skybird::AdsManager::RewardedState> {
  static Json Write(skybird::AdsManager::RewardedState s);
  static bool Read(skybird::AdsManager::RewardedState& s, const Json& j, FieldReader& r);
};

}  // namespace eng
