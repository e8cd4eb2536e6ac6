// Ad manager: the interstitial cool-down and the rewarded request with its hooks.
#include "game/services/ads_manager.h"

#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/timer.h"
#include "game/services/backend_manager.h"
#include "game/services/build_settings.h"
#include "platform/ads/house_ads.h"

namespace skybird {

namespace {

const eng::TypeRegistration<AdsManager> kReg("AdsManager",
                                             [](auto& t) { AdsManager::Describe(t); });

const char* const kStateNames[] = {"None", "Fetching", "Waiting", "Showing"};

/// A window may still be told the outcome: it exists and nobody asked for it to go.
bool Listening(const eng::Handle<eng::Component>& window) {
  const eng::Component* w = window.get();
  return w && !w->removed() && !w->removalPending();
}

}  // namespace

float AdsManager::nextAdsTime = 0;
eng::Hook<> AdsManager::Reward;
eng::Hook<> AdsManager::AdsFailed;
eng::Hook<> AdsManager::OnAdsClosed;

void AdsManager::Describe(eng::TypeBuilder<AdsManager>& t) {
  t.field("faderGO", &AdsManager::faderGO)
      .field("rewardedAd", &AdsManager::rewardedAd)
      .field("interstitialAd", &AdsManager::interstitialAd)
      .field("interstitialUnitId", &AdsManager::interstitialUnitId)
      .field("rewardedUnitId", &AdsManager::rewardedUnitId)
      .property("nextAdsTime", &AdsManager::NextAdsTimeValue, &AdsManager::SetNextAdsTimeValue)
      .field("houseAdTemplate", &AdsManager::houseAdTemplate)
      .field("rewardedState", &AdsManager::rewardedState_)
      .field("requestSerial", &AdsManager::requestSerial_)
      .field("rewardPaid", &AdsManager::rewardPaid_)
      .op("RefreshAd", &AdsManager::RefreshAdOperation)
      .op("ShowAd", &AdsManager::ShowAd)
      .op("ShowRewardedAd", &AdsManager::ShowRewardedAd);
}

void AdsManager::Awake() {
  world().DontDestroyOnLoad(&object());
  const BuildSettings& settings = BuildSettings::Current();
  if (interstitialUnitId.empty()) interstitialUnitId = settings.interstitialUnitId;
  if (rewardedUnitId.empty()) rewardedUnitId = settings.rewardedUnitId;
  platform::HouseAds& sdk = platform::HouseAds::Get();
  // The result of the initialisation does not matter: house advertisements need nothing.
  sdk.Initialize(nullptr);
  if (houseAdTemplate)
    sdk.SetOverlayTemplate(houseAdTemplate);
  else if (!sdk.overlayTemplate())
    eng::Log::Warning("ads: AdsManager has no houseAdTemplate; advertisements close unseen");
  if (!faderGO)
    eng::Log::Warning("ads: AdsManager has no faderGO; nothing covers the screen while loading");
  SetFader(false);
}

void AdsManager::Start() {
  RefreshAd();
}

void AdsManager::OnDestroy() {
  // The hooks outlive the manager; a request cut short must not leave handlers on them.
  if (rewardedInProgress()) RetireRequest(EndRequest());
  // The SDK is process-wide; the template belongs to this run's content.
  platform::HouseAds& sdk = platform::HouseAds::Get();
  if (houseAdTemplate && sdk.overlayTemplate() == houseAdTemplate) sdk.SetOverlayTemplate(nullptr);
}

void AdsManager::RefreshAd() {
  nextAdsTime = Timer::UnscaledNow() + kCoolDownSeconds;
}

void AdsManager::SendStat(const char* name) {
  if (BackendManager* backend = BackendManager::Instance())
    backend->SetStat(name, 1);
  else
    eng::Log::Info(std::string("ads: statistic \"") + name + "\" not sent (no BackendManager)");
}

void AdsManager::SetFader(bool shown) {
  if (eng::Object* fader = faderGO.get()) fader->SetActive(shown);
}

// --- Interstitial ---------------------------------------------------------------------------

void AdsManager::ShowAd() {
  if (Timer::UnscaledNow() < nextAdsTime) return;
  RefreshAd();
  interstitialAd = std::make_shared<platform::InterstitialAd>(interstitialUnitId);
  interstitialAd->LoadAd(platform::AdRequest{});
  StartRoutine(InterstitialWait(interstitialAd));
  // Counts requests, sent before the advertisement has loaded.
  SendStat("AdSimple");
}

eng::Routine AdsManager::InterstitialWait(std::shared_ptr<platform::InterstitialAd> ad) {
  // A failed load never becomes loaded, and a newer request drops this one: either way the
  // wait is over, with nothing shown and nothing reported. The condition holds a plain pointer
  // (the routine's own copy of AD keeps it alive): the compiler may destroy a temporary of a
  // co_await expression twice, and an owning copy would then be released twice.
  platform::InterstitialAd* waited = ad.get();
  co_await eng::WaitUntil([this, waited] {
    return waited->IsLoaded() || waited->state() == platform::AdState::Failed ||
           interstitialAd.get() != waited;
  });
  if (ad->IsLoaded() && interstitialAd == ad) ad->Show();
}

// --- Rewarded -------------------------------------------------------------------------------

void AdsManager::ShowRewardedAd() {
  if (rewardedInProgress()) {
    eng::Log::Warning("ads: a rewarded advertisement is already on its way; request ignored");
    return;
  }
  ++requestSerial_;
  rewardPaid_ = false;
  rewardedAd = std::make_shared<platform::RewardedAd>(rewardedUnitId);
  rewardedAd->OnAdFailedToLoad.Add(this, &AdsManager::HandleRewardedAdFailedToShow);
  rewardedAd->OnAdClosed.Add(this, &AdsManager::HandleRewardedAdClosed);
  rewardedAd->OnUserEarnedReward.Add(this, &AdsManager::HandleUserEarnedReward);
  SetFader(true);
  rewardedAd->OnAdLoaded.Add(this, &AdsManager::ShowRewarded);
  rewardedState_ = RewardedState::Fetching;
  rewardedAd->LoadAd(platform::AdRequest{});
}

void AdsManager::ShowRewarded() {
  rewardedAd->OnAdLoaded.Remove(this, &AdsManager::ShowRewarded);
  rewardedState_ = RewardedState::Waiting;
  StartRoutine(RewardedWait(rewardedAd));
  // Counts loaded rewarded advertisements, sent before it is shown.
  SendStat("AdRewarded");
}

eng::Routine AdsManager::RewardedWait(std::shared_ptr<platform::RewardedAd> ad) {
  // A plain pointer in the condition, for the reason given in InterstitialWait.
  platform::RewardedAd* waited = ad.get();
  co_await eng::WaitUntil([waited] { return waited->IsLoaded(); });
  if (rewardedAd != ad) co_return;
  SetFader(false);
  rewardedState_ = RewardedState::Showing;
  ad->Show();
}

void AdsManager::HandleUserEarnedReward(const platform::AdReward&) {
  // One payment per request, whatever the SDK reports.
  if (rewardPaid_) return;
  rewardPaid_ = true;
  Reward.Invoke();
  SetFader(false);
}

void AdsManager::HandleRewardedAdClosed() {
  const EndedRequest ended = EndRequest();
  OnAdsClosed.Invoke();
  RefreshAd();
  SetFader(false);
  RetireRequest(ended);
}

void AdsManager::HandleRewardedAdFailedToShow(const platform::AdError& error) {
  eng::Log::Info("ads: the rewarded advertisement could not be loaded: " + error.message);
  const EndedRequest ended = EndRequest();
  AdsFailed.Invoke();
  SetFader(false);
  RetireRequest(ended);
}

AdsManager::EndedRequest AdsManager::EndRequest() {
  EndedRequest ended{requestSerial_, requestOwner_, std::move(requestKey_)};
  requestKey_.clear();
  requestOwner_ = nullptr;
  rewardedState_ = RewardedState::None;
  return ended;
}

void AdsManager::RetireRequest(const EndedRequest& ended) {
  if (!ended.key.empty()) {
    Reward.Remove(ended.owner, ended.key);
    AdsFailed.Remove(ended.owner, ended.key);
    OnAdsClosed.Remove(ended.owner, ended.key);
  }
  // A handler may have asked again already; what is on the hooks now belongs to that request.
  if (ended.serial != requestSerial_) return;
  // Whatever the asking window left (its reward handler after an unpaid close, above all)
  // would otherwise answer the next request too.
  Reward.Clear();
  AdsFailed.Clear();
  OnAdsClosed.Clear();
}

bool AdsManager::RequestRewarded(eng::Component& window, Callback onReward, Callback onFailed,
                                 Callback onClosed) {
  const eng::Handle<eng::Component> asker(&window);
  if (rewardedInProgress()) {
    eng::Log::Warning("ads: a rewarded advertisement is already on its way; '" +
                      window.object().path() + "' is refused");
    // Told at the next frame, like any other answer, so the caller has finished asking.
    eng::MainThreadDispatcher::Get().Post([asker, onFailed = std::move(onFailed)] {
      if (onFailed && Listening(asker)) onFailed();
    });
    return false;
  }
  const std::string key = "rewarded-request-" + std::to_string(requestSerial_ + 1);
  auto paid = std::make_shared<bool>(false);
  Reward.Add(&window, key, [asker, paid, onReward = std::move(onReward)] {
    if (*paid || !Listening(asker)) return;
    *paid = true;
    if (onReward) onReward();
  });
  AdsFailed.Add(&window, key, [asker, onFailed = std::move(onFailed)] {
    if (onFailed && Listening(asker)) onFailed();
  });
  OnAdsClosed.Add(&window, key, [asker, onClosed = std::move(onClosed)] {
    if (onClosed && Listening(asker)) onClosed();
  });
  requestOwner_ = &window;
  requestKey_ = key;
  ShowRewardedAd();
  return true;
}

}  // namespace skybird

namespace eng {

Json FieldCodec<skybird::AdsManager::RewardedState>::Write(skybird::AdsManager::RewardedState s) {
  return skybird::kStateNames[static_cast<int>(s)];
}

bool FieldCodec<skybird::AdsManager::RewardedState>::Read(skybird::AdsManager::RewardedState& s,
                                                          const Json& j, FieldReader& r) {
  if (j.is_string())
    for (int i = 0; i < 4; ++i)
      if (j.get<std::string>() == skybird::kStateNames[i]) {
        s = static_cast<skybird::AdsManager::RewardedState>(i);
        return true;
      }
  r.Fail("expected None, Fetching, Waiting or Showing");
  return false;
}

}  // namespace eng
