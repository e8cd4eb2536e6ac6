// One advertisement of the house SDK: loaded off the frame-loop thread, shown as an overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/field_codec.h"
#include "engine/core/hook.h"
#include "platform/ads/ad_types.h"

namespace skybird::platform {

/// Keep every advertisement in a std::shared_ptr (make it with std::make_shared): answers of
/// a load and of its overlay hold only a weak reference, so dropping the advertisement drops
/// whatever it would still have reported.
///
/// Life: New -> LoadAd -> Loading -> (Loaded | Failed); Loaded -> Show -> Showing -> Closed.
/// Events are raised on the frame-loop thread only, never from inside the call that caused
/// them: loaded and failed at the start of a frame once the load's delay has passed, closed
/// when the player closes the overlay. Main thread only.
class HouseAd : public std::enable_shared_from_this<HouseAd> {
 public:
  enum class Format { Interstitial, Rewarded };

  HouseAd(Format format, std::string unitId);
  virtual ~HouseAd();
  HouseAd(const HouseAd&) = delete;
  HouseAd& operator=(const HouseAd&) = delete;

  eng::Hook<> OnAdLoaded;
  eng::Hook<const AdError&> OnAdFailedToLoad;
  eng::Hook<> OnAdClosed;

  Format format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  AdState state() const { return state_; }
  bool IsLoaded() const { return state_ == AdState::Loaded; }

  /// Starts loading. An advertisement that is loading, showing or was shown ignores it (a
  /// warning); a loaded or failed one loads afresh.
  void LoadAd(const AdRequest& request);
  /// Shows the loaded advertisement over everything; false (a warning) when it is not loaded.
  /// Should the overlay not be buildable, the advertisement closes at the next frame unpaid.
  bool Show();

  /// Raised by the overlay (the SDK's own parts only).
  void CountdownEnded();
  void Closed();

 protected:
  /// A rewarded advertisement earns its reward here; the base does nothing.
  virtual void OnCountdownEnded() {}
  /// Runs as the advertisement closes, just before OnAdClosed; the base does nothing.
  virtual void OnClosing() {}

 private:
  void FinishLoad(std::uint64_t attempt, bool filled);

  Format format_;
  std::string unitId_;
  AdState state_ = AdState::New;
  std::uint64_t attempt_ = 0;  // numbers the loads, so an answer to an older one is dropped
};

/// Written to state dumps as {"unitId", "state"}; content cannot set one (only null).
struct HouseAdCodec {
  static eng::Json Write(const HouseAd* ad);
  static bool Read(bool isNull, eng::FieldReader& r);
};

}  // namespace skybird::platform
