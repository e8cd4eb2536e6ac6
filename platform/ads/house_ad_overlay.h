// The on-screen house advertisement: countdown, reward, close, over everything else.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "platform/ads/house_ad.h"

namespace eng {
class Object;
class Text;
}  // namespace eng

namespace skybird::platform {

/// At the root of the overlay template (a Canvas drawn above the game, a Blocker so nothing
/// under it can be pressed). It counts real time, since the game is usually paused while an
/// advertisement shows. A rewarded advertisement pays when its countdown ends and then offers
/// its close button; before that the player may skip it, unpaid. An interstitial offers its
/// close button after its (shorter) countdown.
class HouseAdOverlay : public eng::Component {
 public:
  /// Seconds of real time before a rewarded advertisement pays.
  float rewardedSeconds = 5;
  /// Seconds of real time before an interstitial may be closed.
  float interstitialSeconds = 3;
  eng::Handle<eng::Text> countdownLabel;
  /// The small line over the title ("Rewarded advertisement", "Advertisement").
  eng::Handle<eng::Text> badgeLabel;
  /// Shown once the advertisement may be closed.
  eng::Handle<eng::Object> closeButton;
  /// Shown on a rewarded advertisement until it pays: leaves without the reward.
  eng::Handle<eng::Object> skipButton;

  /// Called by the SDK right after the overlay is made.
  void Begin(std::weak_ptr<HouseAd> ad, HouseAd::Format format);

  /// The close button: closes once the countdown is over.
  void Close();
  /// The skip button of a rewarded advertisement: closes before it pays, unpaid.
  void Skip();

  float remaining() const { return remaining_; }
  bool paid() const { return paid_; }
  bool closed() const { return closed_; }
  bool rewarded() const { return format_ == HouseAd::Format::Rewarded; }

  void Update() override;
  /// The countdown stands still while the app is in the background: a player who switched
  /// away has not watched.
  void OnAppBackground(bool paused) override;
  /// Removed by anything but its own buttons, it still reports the close (at the next frame),
  /// or the advertisement would count as showing for ever.
  void OnDestroy() override;

  static void Describe(eng::TypeBuilder<HouseAdOverlay>& t);

 private:
  void CountdownOver();
  void Finish();
  void ShowLabels();

  std::weak_ptr<HouseAd> ad_;
  HouseAd::Format format_ = HouseAd::Format::Interstitial;
  std::string formatName_ = "interstitial";
  float remaining_ = 0;
  bool counting_ = false;
  bool backgrounded_ = false;
  bool skipNextDelta_ = false;  // the first frame back may hold the whole time away
  bool paid_ = false;
  bool closed_ = false;
};

}  // namespace skybird::platform
