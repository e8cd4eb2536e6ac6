// The house advertisement overlay: real-time countdown, payment, skip and close.
#include "platform/ads/house_ad_overlay.h"

#include <cmath>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace skybird::platform {

namespace {

// Runs one advertisement's time on screen. Begin sets up the countdown and the buttons, Update
// lowers the remaining time, and CountdownOver swaps skip for close and tells a rewarded
// advertisement that it has been earned. Close and Skip end in Finish, which removes the overlay
// and reports the close; OnDestroy reports it when something else removes the object. The closed_
// flag keeps these two paths from both reporting.
const eng::TypeRegistration<HouseAdOverlay> kReg("HouseAdOverlay",
                                                 [](auto& t) { HouseAdOverlay::Describe(t); });

void SetShown(const eng::Handle<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.get()) obj->SetActive(shown);
}

}  // namespace

void HouseAdOverlay::Describe(eng::TypeBuilder<HouseAdOverlay>& t) {
  t.field("rewardedSeconds", &HouseAdOverlay::rewardedSeconds)
      .field("interstitialSeconds", &HouseAdOverlay::interstitialSeconds)
      .field("countdownLabel", &HouseAdOverlay::countdownLabel)
      .field("badgeLabel", &HouseAdOverlay::badgeLabel)
      .field("closeButton", &HouseAdOverlay::closeButton)
      .field("skipButton", &HouseAdOverlay::skipButton)
      .field("format", &HouseAdOverlay::formatName_)
      .field("remaining", &HouseAdOverlay::remaining_)
      .field("counting", &HouseAdOverlay::counting_)
      .field("paid", &HouseAdOverlay::paid_)
      .field("closed", &HouseAdOverlay::closed_)
      .op("Close", &HouseAdOverlay::Close)
      .op("Skip", &HouseAdOverlay::Skip);
}

void HouseAdOverlay::Begin(std::weak_ptr<HouseAd> ad, HouseAd::Format format) {
  ad_ = std::move(ad);
  format_ = format;
  formatName_ = rewarded() ? "rewarded" : "interstitial";
  // A negative duration becomes 0, so the first counted frame ends the countdown.
  remaining_ = std::max(0.0f, rewarded() ? rewardedSeconds : interstitialSeconds);
  counting_ = true;
  paid_ = false;
  SetShown(closeButton, false);
  SetShown(skipButton, rewarded());
  if (eng::Text* badge = badgeLabel.get())
    badge->text = rewarded() ? "REWARDED ADVERTISEMENT" : "ADVERTISEMENT";
  ShowLabels();
}

void HouseAdOverlay::OnAppBackground(bool paused) {
  backgrounded_ = paused;
  if (!paused) skipNextDelta_ = true;
}

void HouseAdOverlay::Update() {
  if (!counting_ || closed_ || backgrounded_) return;
  if (skipNextDelta_) {
    skipNextDelta_ = false;
    return;
  }
  // Real time: the game is usually paused (time scale 0) while an advertisement shows.
  remaining_ -= world().time().unscaledDeltaTime;
  if (remaining_ <= 0) {
    remaining_ = 0;
    // Runs before ShowLabels, so the closing text replaces the countdown in this same frame.
    CountdownOver();
  }
  ShowLabels();
}

void HouseAdOverlay::CountdownOver() {
  counting_ = false;
  SetShown(skipButton, false);
  SetShown(closeButton, true);
  if (rewarded()) {
    // Only records that the countdown was watched through; the HouseAd raises its reward event
    // later, when Closed() reaches it.
    paid_ = true;
    if (std::shared_ptr<HouseAd> ad = ad_.lock()) ad->CountdownEnded();
  }
}

void HouseAdOverlay::ShowLabels() {
  eng::Text* label = countdownLabel.get();
  if (!label) return;
  if (counting_) {
    // Rounded up: 2.1 s left reads "3 seconds", 0.4 s reads "1 second".
    const int seconds = static_cast<int>(std::ceil(remaining_));
    label->text = (rewarded() ? "Reward in " : "You can close this in ") + std::to_string(seconds) +
                  (seconds == 1 ? " second" : " seconds");
  } else {
    label->text = rewarded() ? "Reward earned! Thanks for watching." : "Thanks for watching!";
  }
}

void HouseAdOverlay::Close() {
  if (closed_) return;
  if (counting_) {
    // The button is hidden until then; a script may still call this.
    eng::Log::Warning("ads: the advertisement cannot be closed before its countdown ends");
    return;
  }
  Finish();
}

void HouseAdOverlay::Skip() {
  if (closed_) return;
  // Once the countdown is over this is a plain close; an interstitial still counting gets Close's
  // warning and stays up.
  if (!rewarded() || !counting_) {
    Close();
    return;
  }
  Finish();
}

// The posted call captures its own copy of the weak reference, because this component may be gone
// when it runs.
void HouseAdOverlay::OnDestroy() {
  if (closed_) return;
  closed_ = true;
  counting_ = false;
  // Posted: the removal may be part of tearing the world down, when no handler may run.
  eng::MainThreadDispatcher::Get().Post([ad = ad_] {
    if (std::shared_ptr<HouseAd> a = ad.lock()) a->Closed();
  });
}

void HouseAdOverlay::Finish() {
  // Set before Destroy, so that OnDestroy returns at once and posts no second close. The
  // advertisement hears of the close last, when the overlay is already marked closed and its
  // removal has been requested.
  closed_ = true;
  counting_ = false;
  world().Destroy(&object());
  if (std::shared_ptr<HouseAd> ad = ad_.lock()) ad->Closed();
}

}  // namespace skybird::platform
