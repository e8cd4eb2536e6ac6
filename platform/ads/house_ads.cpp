// The house SDK's core: settings, fill draws, delayed answers on a worker, overlays.
#include "platform/ads/house_ads.h"

#include <chrono>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "platform/ads/house_ad.h"
#include "platform/ads/house_ad_overlay.h"

namespace skybird::platform {

HouseAds& HouseAds::Get() {
  static HouseAds sdk;
  return sdk;
}

HouseAds::HouseAds() {
  SetSettings(HouseAdsSettings::FromEnvironment());
}

HouseAds::~HouseAds() {
  stopping_ = true;
  worker_.Stop();
}

void HouseAds::SetSettings(const HouseAdsSettings& settings) {
  settings_ = settings;
  random_.seed(settings.seed != 0 ? settings.seed : std::random_device{}());
}

void HouseAds::Restart() {
  WaitIdle();
  SetSettings(HouseAdsSettings::FromEnvironment());
  initialized_ = false;
  overlay_ = {};
}

void HouseAds::Initialize(std::function<void(const InitializationStatus&)> onDone) {
  initialized_ = true;
  eng::MainThreadDispatcher::Get().Post([onDone = std::move(onDone)] {
    if (onDone) onDone(InitializationStatus{});
  });
}

bool HouseAds::DrawFill() {
  switch (settings_.fill) {
    case HouseAdsSettings::Fill::Always:
      return true;
    case HouseAdsSettings::Fill::Never:
      return false;
    case HouseAdsSettings::Fill::Chance:
      return std::uniform_real_distribution<double>(0, 1)(random_) < settings_.chance;
  }
  return true;
}

void HouseAds::AfterLoadDelay(std::function<void()> work) {
  // The due time is taken now, so answers queued behind one another do not add up their delays.
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(settings_.loadDelaySeconds));
  // Marks the load as under way until its answer is posted, so a headless run lands the answer
  // in the frame after the delay however fast its frames go.
  std::shared_ptr<void> underway = eng::MainThreadDispatcher::Get().BeginWork();
  worker_.Post(
      [this, work = std::move(work), underway = std::move(underway)]() mutable {
        // At shutdown nothing would run the answer any more.
        if (!stopping_) eng::MainThreadDispatcher::Get().Post(std::move(work));
        underway.reset();
      },
      due);
}

void HouseAds::WaitIdle() {
  worker_.WaitIdle();
}

bool HouseAds::Present(HouseAd& ad) {
  eng::World* world = eng::World::Current();
  if (!world) {
    eng::Log::Error("ads: there is no world to show the advertisement in");
    return false;
  }
  if (!overlay_) {
    eng::Log::Error("ads: no overlay template is set; the advertisement closes unseen");
    return false;
  }
  eng::Object* root = world->Instantiate(overlay_);
  if (!root) return false;
  auto* overlay = root->GetComponent<HouseAdOverlay>();
  if (!overlay) {
    eng::Log::Error("ads: the overlay template '" + overlay_->name() +
                    "' has no HouseAdOverlay at its root; the advertisement closes unseen");
    world->Destroy(root);
    return false;
  }
  // A plain name, so scripts and dumps find it as "HouseAd/Panel/Close".
  root->setName("HouseAd");
  // The player may be moved to another scene under the advertisement (a slow interstitial).
  world->DontDestroyOnLoad(root);
  overlay->Begin(ad.weak_from_this(), ad.format());
  return true;
}

}  // namespace skybird::platform
