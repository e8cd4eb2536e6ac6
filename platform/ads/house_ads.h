// The house advertising SDK's process-wide part: initialisation, settings, loads, overlays.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <random>

#include "engine/core/template.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/house_ads_settings.h"
#include "platform/common/serial_worker.h"

namespace skybird::platform {

class HouseAd;

/// The game's stand-in for an advertising network: it serves the game's own ("house")
/// advertisements. Loads wait their delay on a worker thread and answer through
/// eng::MainThreadDispatcher, so every event reaches game code on the frame-loop thread at the
/// start of a frame. A shown advertisement is the overlay template copied into the current
/// world and kept across scene loads. Main thread only, except where said.
class HouseAds {
 public:
  static HouseAds& Get();
  ~HouseAds();
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  /// Readies the SDK; ON_DONE gets the status at the start of a later frame. Loads work before
  /// it too, since nothing has to be fetched for house advertisements.
  void Initialize(std::function<void(const InitializationStatus&)> onDone);
  bool initialized() const { return initialized_; }

  const HouseAdsSettings& settings() const { return settings_; }
  /// Replaces the settings (tests); those of the environment apply until then.
  void SetSettings(const HouseAdsSettings& settings);

  /// The overlay shown for an advertisement: an object tree with a HouseAdOverlay at its root.
  void SetOverlayTemplate(eng::TemplateRef overlay) { overlay_ = std::move(overlay); }
  const eng::TemplateRef& overlayTemplate() const { return overlay_; }

  /// Blocks until every load started so far has posted its answer (tests; any thread but the
  /// worker). The answers still wait for a frame to run them.
  void WaitIdle();
  /// Back to the state of a process that has not used the SDK yet (settings from the
  /// environment, not initialised, no overlay), once the loads under way have ended.
  void Restart();
  /// Loads whose answer has not been posted yet.
  std::size_t pendingLoads() const { return worker_.pending(); }

  // --- For the advertisements ------------------------------------------------------------------
  /// Draws whether the next load finds an advertisement.
  bool DrawFill();
  /// Runs WORK on the frame-loop thread once the load delay has passed.
  void AfterLoadDelay(std::function<void()> work);
  /// Puts up the overlay of AD in the current world; false when there is no world or template.
  bool Present(HouseAd& ad);

 private:
  HouseAds();

  HouseAdsSettings settings_;
  std::mt19937 random_;
  eng::TemplateRef overlay_;
  bool initialized_ = false;

  // Read by the worker: at shutdown the delays end early and no answer is posted.
  std::atomic<bool> stopping_{false};
  SerialWorker worker_{"house-ads"};
};

}  // namespace skybird::platform
