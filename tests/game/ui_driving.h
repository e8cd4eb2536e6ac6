// How the menu and window tests drive a loaded scene: frames of a fixed step, a real press and
// release on a UI object, and the house advertisement watched, skipped or left to fail.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/engine_setup.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "platform/ads/house_ad_overlay.h"
#include "platform/ads/house_ads.h"

namespace ui_test {

constexpr double kDt = 0.01;

inline void Run(eng::World& world, double seconds) {
  for (long n = std::lround(seconds / kDt); n > 0; --n) world.Frame(kDt);
}

/// A real press and release on a UI object, a frame each.
inline void Click(eng::World& world, skybird::EngineSetup& setup, const std::string& path) {
  eng::Object* o = world.FindByPath(path);
  ASSERT_NE(o, nullptr) << path;
  setup.PressObject(*o);
  world.Frame(kDt);
  setup.ReleaseObject(*o);
  world.Frame(kDt);
}

/// Runs frames until the house advertisement is on screen (nullptr if it never comes).
inline skybird::platform::HouseAdOverlay* ShownAd(eng::World& world) {
  for (int n = 0; n < 100; ++n) {
    skybird::platform::HouseAds::Get().WaitIdle();
    world.Frame(kDt);
    if (auto* o = world.FindObjectOfType<skybird::platform::HouseAdOverlay>()) return o;
  }
  return nullptr;
}

/// Lets the shown advertisement run until it pays, then closes it.
inline void WatchToEnd(eng::World& world) {
  auto* ad = ShownAd(world);
  ASSERT_NE(ad, nullptr);
  for (int n = 0; n < 2000 && !ad->paid(); ++n) world.Frame(kDt);
  ASSERT_TRUE(ad->paid());
  ad->Close();
  world.Frame(kDt);
}

/// Leaves the shown advertisement before it pays.
inline void SkipAd(eng::World& world) {
  auto* ad = ShownAd(world);
  ASSERT_NE(ad, nullptr);
  ad->Skip();
  world.Frame(kDt);
}

/// Lets a failing load report its failure.
inline void LetLoadFail(eng::World& world) {
  for (int n = 0; n < 5; ++n) {
    skybird::platform::HouseAds::Get().WaitIdle();
    world.Frame(kDt);
  }
}

}  // namespace ui_test
