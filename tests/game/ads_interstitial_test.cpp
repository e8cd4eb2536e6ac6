// Interstitial advertisements: the 100 s cool-down on real play time, shown only once loaded.
#include <gtest/gtest.h>

#include "game/services/mob_ads_simple.h"
#include "tests/game/ads_test_support.h"

namespace ads_test {
namespace {

using Strings = std::vector<std::string>;

// Each test starts from a booted game. The cool-down time is a static member of AdsManager, shared
// by whatever runs in the process, so tests set the play time they need explicitly.
class InterstitialTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Boot();
  }
};

TEST_F(InterstitialTest, TheManagerStartsTheCoolDownOnItsFirstFrame) {
  // Play time 0 plus the 100 s cool-down.
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, 100);
  ads->ShowAd();
  EXPECT_FALSE(ads->interstitialAd) << "nothing in the first 100 s";
  EXPECT_TRUE(Stats().empty());
}

TEST_F(InterstitialTest, CoolDownEndsAfterExactly100SecondsOfRealTimeEvenWhilePaused) {
  // Refreshed at play time 0; the game is paused, so only real time passes.
  timer->UnscaledGameTime = 0;
  AdsManager::RefreshAd();
  world.time().timeScale = 0;
  // 99 frames of 1 s and one of 0.9 s make 99.9 s. With the time scale at 0, a cool-down on game
  // time would never end.
  Frames(99, 1.0);
  world.Frame(0.9);
  ASSERT_FLOAT_EQ(timer->UnscaledGameTime, 99.9f);
  ads->ShowAd();
  EXPECT_FALSE(ads->interstitialAd) << "99.9 s: still cooling down";
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, 100);

  world.Frame(0.1);
  // Compared exactly, because the next call tests the boundary itself: at 100.0 the advertisement
  // must already be allowed.
  ASSERT_EQ(timer->UnscaledGameTime, 100.0f);
  ads->ShowAd();
  ASSERT_TRUE(ads->interstitialAd) << "100 s: requested";
  EXPECT_EQ(ads->interstitialAd->unitId(), "test/interstitial");
  // Counted on from the request: 100 + 100.
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, 200);
  EXPECT_EQ(Stats(), Strings{"AdSimple"}) << "sent with the request, before it loads";
}

TEST_F(InterstitialTest, TheCoolDownCountsFromTheLastRefreshAndASecondCallDoesNothing) {
  timer->UnscaledGameTime = 250;
  AdsManager::RefreshAd();
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, 350);
  timer->UnscaledGameTime = 349.9f;
  ads->ShowAd();
  EXPECT_FALSE(ads->interstitialAd);
  timer->UnscaledGameTime = 350;
  ads->ShowAd();
  // Keeps the first request to compare with. The second call comes at 350, while the cool-down now
  // lasts until 450, so it must neither replace the object nor send another event.
  const auto first = ads->interstitialAd;
  ASSERT_TRUE(first);
  ads->ShowAd();
  EXPECT_EQ(ads->interstitialAd, first) << "the first call moved the cool-down";
  EXPECT_EQ(Stats(), Strings{"AdSimple"});
}

TEST_F(InterstitialTest, ShownOnceLoadedWhereverThePlayerIsByThen) {
  timer->UnscaledGameTime = 100;
  ads->ShowAd();
  EXPECT_FALSE(Overlay()) << "not loaded yet";
  // The player starts a level from the menu while it loads.
  world.LoadScene("Level1");
  world.Frame(kDt);
  // The answer to the request arrives only now, after the scene change, so the overlay has to
  // appear in Level1.
  Answer();
  Frames(1);
  HouseAdOverlay* overlay = Overlay();
  ASSERT_TRUE(overlay);
  EXPECT_FALSE(overlay->rewarded());
  EXPECT_EQ(world.time().timeScale, 1) << "the game is not paused for it";
  EXPECT_EQ(scenes.builds("Level1"), 1);

  // Closable after its short countdown, not before.
  EXPECT_FALSE(Part("Close").activeSelf());
  EXPECT_FALSE(Part("Skip").activeSelf());
  // Two seconds aren't enough and Close() is ignored; after the third the button works.
  Frames(2, 1.0);
  overlay->Close();
  EXPECT_FALSE(overlay->closed());
  Frames(1, 1.0);
  Tap(Part("Close"));
  EXPECT_TRUE(overlay->closed());
  EXPECT_EQ(ads->interstitialAd->state(), skybird::platform::AdState::Closed);
  EXPECT_TRUE(heard.empty());
}

TEST_F(InterstitialTest, OneThatNeverLoadsIsNeverShownButTheCoolDownRestartedAllTheSame) {
  SetFill("never");
  timer->UnscaledGameTime = 120;
  ads->ShowAd();
  Answer();
  Frames(5);
  EXPECT_FALSE(Overlay());
  // Counted from the request at 120, not from the time it was first allowed, 100.
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, 220);
  EXPECT_EQ(Stats(), Strings{"AdSimple"});
}

TEST_F(InterstitialTest, MobAdsSimpleTakesThePlacementOfTheBuild) {
  // The component gets its unit id without a call from the test, the same one the manager's
  // request carries above.
  auto* simple = world.CreateObject("Simple")->AddComponent<skybird::MobAdsSimple>();
  EXPECT_EQ(simple->interstitialUnitId, "test/interstitial");
}

}  // namespace
}  // namespace ads_test
