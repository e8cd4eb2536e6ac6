// The bird selector and the unlock popup: availability, browsing, layout, and the rewarded unlock.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::AdsManager;
using skybird::Data;
using skybird::MenuBirdSelector;

// Drives the bird selector and the unlock popup on the real menu and compares the birds on screen
// with the profile and the store. The selector announces its choice through ChangBird, which the
// upgrade panel follows and which Listen() records. The unlock tests go from the second bird to
// the popup and its advertisement, then check that the result has come back to the bird, the popup
// and the sound. AdsManager keeps its handlers and cool-down in static members, so the tests also
// check that a finished request leaves no handler behind.
class SelectorTest : public MenuTest {
 protected:
  // The path must lead to an object with a Button, since the pointer is used without a check.
  bool Usable(const std::string& path) { return Get<eng::Button>(path)->interactable; }
  // Judges by the first sprite found and compares the grey exactly, so a bird still fading would
  // count as not dark. A bird without sprites fails the test and returns false.
  bool Dark(int bird) {
    std::vector<eng::SpriteRenderer*> sprites;
    selector->birds[bird]->GetComponentsInChildren<eng::SpriteRenderer>(sprites, false);
    EXPECT_FALSE(sprites.empty());
    return !sprites.empty() && sprites[0]->color == eng::Color{0.2f, 0.2f, 0.2f, 1};
  }
  /// How many announcements the panel has heard, counted by its redraws of the labels.
  std::vector<int> heard;
  // Call it after Open(), which finds the selector. The announcement made while the menu starts is
  // therefore not in the list.
  void Listen() {
    // An empty component whose one purpose is to own the subscription.
    struct Ear : eng::Component {};
    auto* ear = world.CreateObject("Ear")->AddComponent<Ear>();
    selector->ChangBird.Add(ear, "ear", [this](int i) { heard.push_back(i); });
  }
};

TEST_F(SelectorTest, ANewProfileStartsOnTheFirstBirdWithTheOthersDark) {
  Open();
  EXPECT_EQ(selector->selectedIndex, 0);
  EXPECT_FALSE(Usable("Canvas/Selector/Left"));
  EXPECT_TRUE(Usable("Canvas/Selector/Right"));
  EXPECT_TRUE(Usable("Canvas/Play"));
  EXPECT_FALSE(Dark(0));
  EXPECT_TRUE(Dark(1));
  EXPECT_TRUE(Dark(2));
  EXPECT_TRUE(Active("Canvas/Selector/Ready"));
  EXPECT_FALSE(Active("Canvas/Selector/Lock"));
  EXPECT_EQ(panel->selectedIndex, 0) << "the panel heard the first announcement";
  EXPECT_EQ(TextAt("Canvas/Upgrades/Shots/Value"), "20/40");
}

// The first bird is saved as the last choice on purpose: the menu must override it with the
// highest available bird and store index 2 in its place.
TEST_F(SelectorTest, EnoughStarredLevelsStartOnTheThirdBirdWhateverWasChosenLast) {
  Open([](Data& d) {
    SetStars(d, StarsUpTo(21));
    d.selectedBirdIndex = 0;
    d.SaveSelectedBirdIndex();
  });
  EXPECT_EQ(selector->selectedIndex, 2);
  EXPECT_EQ(data->selectedBirdIndex, 2);
  EXPECT_EQ(Data::Store().GetInt("SelectedBirdIndex"), 2);
  EXPECT_FALSE(Dark(1)) << "9 starred levels open the second bird";
  EXPECT_FALSE(Usable("Canvas/Selector/Right"));
  EXPECT_TRUE(Usable("Canvas/Selector/Left"));
}

struct BrowseCase {
  int to;
  // The second bird, index 1, can be unlocked from here; the third shows the lock without the
  // button.
  bool unlockButton;
};

class BrowseToLocked : public SelectorTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseToLocked, ShowsTheLockAndStillSavesAndAnnouncesTheChoice) {
  Open();
  Listen();
  for (int i = 0; i < GetParam().to; ++i) Click("Canvas/Selector/Right");
  EXPECT_EQ(selector->selectedIndex, GetParam().to);
  EXPECT_TRUE(Active("Canvas/Selector/Lock"));
  EXPECT_FALSE(Active("Canvas/Selector/Ready"));
  EXPECT_EQ(Active("Canvas/Selector/Lock/Unlock"), GetParam().unlockButton);
  EXPECT_FALSE(Usable("Canvas/Play"));
  EXPECT_EQ(Data::Store().GetInt("SelectedBirdIndex"), GetParam().to);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), GetParam().to);
  EXPECT_EQ(panel->selectedIndex, GetParam().to) << "the panel follows an unavailable bird too";
  // The click goes through the real input path, so it also shows that a disabled button ignores a
  // press.
  Click("Canvas/Play");
  EXPECT_EQ(world.activeSceneName(), "Menu") << "the play button cannot be used";
}

INSTANTIATE_TEST_SUITE_P(Birds, BrowseToLocked,
                         ::testing::Values(BrowseCase{1, true}, BrowseCase{2, false}));

struct LayoutCase {
  int selected;
  float x[3], y[3], scale[3];
};

class Layout : public SelectorTest, public ::testing::WithParamInterface<LayoutCase> {};

// Stars on 21 levels make the menu start on bird 2, and the loop steps left to the bird under
// test. Two steps give the row for bird 0, one step the row for bird 1.
TEST_P(Layout, NeighboursStandHigherSmallerAndFurtherOut) {
  Open([](Data& d) { SetStars(d, StarsUpTo(21)); });
  while (selector->selectedIndex > GetParam().selected) selector->OnLeftClick();
  Run(0.1);
  EXPECT_NE(selector->birds[2]->transform().localScale().x, GetParam().scale[2])
      << "the birds glide over 0.3 s";
  // Brings the total to 0.35 s, just past the end of the glide.
  Run(0.25);
  for (int i = 0; i < 3; ++i) {
    const eng::Transform& t = selector->birds[i]->transform();
    EXPECT_NEAR(t.localPosition().x, GetParam().x[i], 1e-3) << "bird " << i;
    EXPECT_NEAR(t.localPosition().y, GetParam().y[i], 1e-3) << "bird " << i;
    EXPECT_NEAR(t.localScale().x, GetParam().scale[i], 1e-4) << "bird " << i;
  }
}

// The scale is 1 / (1 + offset), so two places away gives 1/3. At that offset x is 2 * 1.618 * (1
// + 1/2) = 4.854 and y is half of that, 2.427. To the left x turns negative while y stays
// positive.
INSTANTIATE_TEST_SUITE_P(
    Selections, Layout,
    ::testing::Values(LayoutCase{1, {-3.236f, 0, 3.236f}, {1.618f, 0, 1.618f}, {0.5f, 1, 0.5f}},
                      LayoutCase{0, {0, 3.236f, 4.854f}, {0, 1.618f, 2.427f}, {1, 0.5f, 1 / 3.f}}));

// The first argument scales the curve and the second is the offset. Each further place adds a
// smaller step, so (1, 3) gives 1.618 * (1 + 1/2 + 1/3), about 2.966, and offset 0 gives exactly
// 0.
TEST(LayoutCurve, HarmonicStepsWithTheSignOfTheOffset) {
  EXPECT_FLOAT_EQ(MenuBirdSelector::CalculateDistance(2, 0), 0);
  EXPECT_NEAR(MenuBirdSelector::CalculateDistance(2, -2), -4.854f, 1e-4);
  EXPECT_NEAR(MenuBirdSelector::CalculateDistance(1, 3), 1.618f * (1 + 0.5f + 1 / 3.f), 1e-4);
}

// --- The unlock popup ----------------------------------------------------------------------------

class UnlockTest : public SelectorTest {
 protected:
  // A failed ASSERT in here leaves just this helper, not the test that called it.
  void OpenOnTheSecondBird() {
    Open();
    Click("Canvas/Selector/Right");
    ASSERT_TRUE(Active("Canvas/Selector/Lock/Unlock"));
    Click("Canvas/Selector/Lock/Unlock");
    ASSERT_TRUE(popup->object().activeInHierarchy());
    ASSERT_TRUE(Active("Canvas/BuyBirdPopup/Seagul"));
  }
  std::string StoredBirds() { return Data::Store().GetString("BirdsData"); }
};

TEST_F(UnlockTest, APaidAdvertisementOpensTheSecondBirdForGood) {
  OpenOnTheSecondBird();
  Click("Canvas/BuyBirdPopup/Seagul/Watch");
  EXPECT_EQ(eng::AudioListener::Volume(), 0) << "silent while the advertisement runs";
  WatchToEnd();
  EXPECT_FALSE(popup->object().activeInHierarchy());
  EXPECT_TRUE(data->birdsData.birds[1].isOpened);
  // The text runs from one bird's entry into the opened flag of the next, so the key order and
  // spacing of the saved form matter too.
  EXPECT_NE(
      StoredBirds().find(
          "{\"isOpened\":true,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0},{\"isOpened\":true"),
      std::string::npos)
      << StoredBirds();
  EXPECT_EQ(selector->selectedIndex, 1)
      << "the selector started over on the highest available bird";
  EXPECT_TRUE(Usable("Canvas/Play"));
  EXPECT_FALSE(Dark(1));
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_GT(AdsManager::nextAdsTime, skybird::Timer::UnscaledNow() + 99) << "cool-down restarted";
  // A handler left in these static lists would also answer the next advertisement.
  EXPECT_TRUE(AdsManager::Reward.empty());
  EXPECT_TRUE(AdsManager::AdsFailed.empty());
  EXPECT_TRUE(AdsManager::OnAdsClosed.empty());
}

TEST_F(UnlockTest, AFailedAdvertisementLeavesTheBirdLockedAndThePopupOpen) {
  // Replaces the setting made in SetUp(), which the next test's SetUp() makes again.
  Ads(skybird::platform::HouseAdsSettings::Fill::Never);
  OpenOnTheSecondBird();
  Click("Canvas/BuyBirdPopup/Seagul/Watch");
  LetLoadFail();
  EXPECT_TRUE(popup->object().activeInHierarchy());
  EXPECT_FALSE(data->birdsData.birds[1].isOpened);
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_TRUE(AdsManager::Reward.empty());
  EXPECT_TRUE(AdsManager::AdsFailed.empty());
  EXPECT_TRUE(AdsManager::OnAdsClosed.empty());
}

// Closing early must drop the reward handler. If it stayed, the second try would pay twice.
TEST_F(UnlockTest, AnUnpaidCloseLeavesItLockedAndASecondTryPaysOnce) {
  OpenOnTheSecondBird();
  Click("Canvas/BuyBirdPopup/Seagul/Watch");
  SkipAd();
  EXPECT_TRUE(popup->object().activeInHierarchy());
  EXPECT_FALSE(data->birdsData.birds[1].isOpened);
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_TRUE(AdsManager::Reward.empty()) << "nothing of this request answers the next one";

  // Listening starts after the failed try, so the list holds just what the paid one causes; a
  // doubled reward would show up as a second entry.
  Listen();
  Click("Canvas/BuyBirdPopup/Seagul/Watch");
  WatchToEnd();
  EXPECT_TRUE(data->birdsData.birds[1].isOpened);
  EXPECT_FALSE(popup->object().activeInHierarchy());
  EXPECT_EQ(heard, std::vector<int>{1}) << "one unlock, one start-over";
}

// The advertisement silences the listener for its own time. Ending it must bring back the player's
// setting, which is off here, and not simply full volume.
TEST_F(UnlockTest, AMutedPlayerStaysMutedAfterTheAdvertisement) {
  Open([](Data& d) { d.SetIsSoundEnbled(false); });
  popup->Open();
  popup->OnClickAdsSeagul();
  WatchToEnd();
  EXPECT_EQ(eng::AudioListener::Volume(), 0);
  EXPECT_FALSE(data->IsSoundEnbled());
}

TEST_F(UnlockTest, TheCloseButtonAsksForAnInterstitialAndHides) {
  // One star on level 4, none on 10 and a locked second bird: the case in which the menu opens the
  // popup by itself.
  Open([](Data& d) { SetStars(d, {0, 0, 0, 1}); }, false);
  ASSERT_TRUE(popup->object().activeInHierarchy()) << "the menu's own offer";
  ASSERT_EQ(StatisticsSent("AdSimple", 1), 0) << "no interstitial along with the popup";
  // Ends the cool-down again whatever the menu's start did to it, so that closing can make a
  // request and the new time below can come from nothing else.
  AdsManager::nextAdsTime = 0;
  Click("Canvas/BuyBirdPopup/Seagul/Close");
  EXPECT_FALSE(popup->object().activeInHierarchy());
  EXPECT_GT(AdsManager::nextAdsTime, skybird::Timer::UnscaledNow() + 99);
}

}  // namespace
}  // namespace menu_test
