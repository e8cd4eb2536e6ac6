// The house SDK on its own: settings, fill draws, answers through frames, MobAdsRewarded.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/text.h"
#include "game/services/mob_ads_rewarded.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "tests/game/ads_test_support.h"

namespace ads_test {
namespace {

using skybird::platform::AdState;
using skybird::platform::InterstitialAd;
using skybird::platform::RewardedAd;
using Fill = HouseAdsSettings::Fill;

// Exercises the advertisement SDK below the game's manager: how its settings are parsed, how fills
// are drawn, and how a load answer travels from the worker through the dispatcher to a frame. An
// advertisement moves from New to Loading to Loaded or Failed, and can be shown only once loaded.
// The last test puts MobAdsRewarded on top, a component that loads and shows its own advertisement
// and keeps its own count. Apart from that test, the manager is not booted here.
TEST(HouseAdsSettingsTest, FillAndDelayTextsAreReadOrRefusedWithoutChange) {
  struct FillCase {
    const char* text;
    bool ok;
    Fill fill;
    double chance;
  };
  // "0" and "1" are read as chances, not as "never" and "always", though they draw the same.
  // Refused texts lie outside 0 to 1, have trailing characters or are no number at all.
  for (const FillCase& c :
       {FillCase{"always", true, Fill::Always, 1}, FillCase{"never", true, Fill::Never, 0},
        FillCase{"0.5", true, Fill::Chance, 0.5}, FillCase{"0", true, Fill::Chance, 0},
        FillCase{"1", true, Fill::Chance, 1}, FillCase{"1.5", false, Fill::Always, 1},
        FillCase{"-0.1", false, Fill::Always, 1}, FillCase{"0.5x", false, Fill::Always, 1},
        FillCase{"nan", false, Fill::Always, 1}, FillCase{"sometimes", false, Fill::Always, 1},
        FillCase{"", false, Fill::Always, 1}}) {
    SCOPED_TRACE(c.text);
    // Fresh settings for each text, so a refused one must leave the defaults, Always with chance
    // 1, and nothing from the case before.
    HouseAdsSettings s;
    EXPECT_EQ(s.ParseFill(c.text), c.ok);
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_DOUBLE_EQ(s.chance, c.chance);
  }
  struct DelayCase {
    const char* text;
    bool ok;
    double seconds;
  };
  // Both ends of the range from 0 to 30 seconds are accepted; a refused text leaves the default of
  // 0.75.
  for (const DelayCase& c : {DelayCase{"0", true, 0}, DelayCase{"2.5", true, 2.5},
                             DelayCase{"30", true, 30}, DelayCase{"31", false, 0.75},
                             DelayCase{"-1", false, 0.75}, DelayCase{"soon", false, 0.75}}) {
    SCOPED_TRACE(c.text);
    HouseAdsSettings s;
    EXPECT_EQ(s.ParseLoadDelay(c.text), c.ok);
    EXPECT_DOUBLE_EQ(s.loadDelaySeconds, c.seconds);
  }
}

// Does not call Boot, so `ads` and `timer` stay null unless a test boots by itself.
class HouseAdsTest : public AdsTest {};

TEST_F(HouseAdsTest, AChanceFillSucceedsSometimesAndTheExtremesAlwaysOrNever) {
  HouseAdsSettings s;
  s.seed = 11;
  ASSERT_TRUE(s.ParseFill("0.5"));
  HouseAds::Get().SetSettings(s);
  int filled = 0;
  for (int i = 0; i < 400; ++i) filled += HouseAds::Get().DrawFill() ? 1 : 0;
  // At a chance of 0.5, 400 draws give about 200 fills with a spread of 10. The bounds are 80 away
  // on either side, so they catch a broken chance without depending on the exact sequence.
  EXPECT_GT(filled, 120);
  EXPECT_LT(filled, 280);
  // A chance of 0 must never fill, not even on the lowest possible draw, so it has to match
  // "never" exactly.
  for (const char* text : {"0", "never"}) {
    ASSERT_TRUE(s.ParseFill(text));
    HouseAds::Get().SetSettings(s);
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(HouseAds::Get().DrawFill()) << text;
  }
  // The same holds at the other end: a chance of 1 may not miss on the highest draw.
  for (const char* text : {"1", "always"}) {
    ASSERT_TRUE(s.ParseFill(text));
    HouseAds::Get().SetSettings(s);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(HouseAds::Get().DrawFill()) << text;
  }
}

TEST_F(HouseAdsTest, ALoadAnswersOnlyThroughAFrameAndADroppedAdvertisementHearsNothing) {
  auto ad = std::make_shared<InterstitialAd>("unit");
  int loaded = 0;
  ad->OnAdLoaded.Add(nullptr, "count", [&] { ++loaded; });
  ad->LoadAd({});
  EXPECT_EQ(ad->state(), AdState::Loading);
  ad->LoadAd({});  // ignored while loading: one answer only
  HouseAds::Get().WaitIdle();
  EXPECT_EQ(ad->state(), AdState::Loading) << "posted, not delivered outside a frame";
  world.Frame(kDt);
  EXPECT_EQ(ad->state(), AdState::Loaded);
  // All loads started have been answered by now, so a second answer from the repeated LoadAd would
  // have made this 2.
  EXPECT_EQ(loaded, 1);

  // Dropped while loading: the answer finds nothing and nothing breaks.
  auto dropped = std::make_shared<RewardedAd>("unit");
  bool heardDropped = false;
  dropped->OnAdLoaded.Add(nullptr, "heard", [&] { heardDropped = true; });
  dropped->LoadAd({});
  // The load is still pending here, so its answer must not keep the advertisement alive or call
  // its handlers.
  dropped.reset();
  Answer();
  EXPECT_FALSE(heardDropped);

  // Showing needs a loaded advertisement; an advertisement is shown once.
  auto fresh = std::make_shared<InterstitialAd>("unit");
  EXPECT_FALSE(fresh->Show());
  // A refused Show leaves the state alone, so the advertisement can still be loaded afterwards.
  EXPECT_EQ(fresh->state(), AdState::New);
}

TEST_F(HouseAdsTest, AnAdvertisementNotKeptInASharedPointerFailsToLoadInsteadOfCrashing) {
  InterstitialAd loose("unit");
  loose.LoadAd({});
  // The failure is set inside LoadAd itself; no worker or frame is needed to see it.
  EXPECT_EQ(loose.state(), AdState::Failed);
}

TEST_F(HouseAdsTest, MobAdsRewardedCountsItsOwnRewardsWithoutTouchingTheCoins) {
  Boot();
  eng::Object* panel = world.CreateObject("Panel");
  auto* label = world.CreateObject("Label", panel)->AddComponent<eng::Text>();
  // Inactive while the component is added, so that `cointsText` is set before activation starts
  // the first load.
  panel->SetActive(false);
  auto* mob = panel->AddComponent<skybird::MobAdsRewarded>();
  mob->cointsText = label;
  mob->ShowRewardedAd();  // nothing loaded yet: nothing happens
  panel->SetActive(true);
  // Activation has created the advertisement, with the unit id from the build settings.
  EXPECT_EQ(mob->rewardedAd->unitId(), "test/rewarded");
  mob->ShowRewardedAd();
  // A request to show during loading is dropped, not remembered; it has to be made again after the
  // answer.
  EXPECT_FALSE(Overlay()) << "still loading";
  Answer();
  mob->ShowRewardedAd();
  // The overlay appears with this frame; there is no waiting state as in the manager.
  world.Frame(kDt);
  ASSERT_TRUE(Overlay());
  Frames(5, 1.0);
  Overlay()->Close();
  EXPECT_EQ(mob->coints, 1);
  // The label is rewritten along with the count, so it shows the new value as soon as the close
  // has paid.
  EXPECT_EQ(label->text, "Coints: 1");
  EXPECT_FALSE(ads->rewardedInProgress()) << "the manager's hooks are not involved";

  // Each activation loads a fresh advertisement; inactive, the panel no longer listens to it.
  const auto first = mob->rewardedAd;
  panel->SetActive(false);
  panel->SetActive(true);
  // An advertisement is shown only once, so a new activation may not reuse the one already
  // watched.
  EXPECT_NE(mob->rewardedAd, first);
  Answer();
  mob->ShowRewardedAd();
  world.Frame(kDt);
  panel->SetActive(false);
  Frames(5, 1.0);
  EXPECT_EQ(mob->coints, 1);
}

}  // namespace
}  // namespace ads_test
