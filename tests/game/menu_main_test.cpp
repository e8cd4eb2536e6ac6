// The main menu: the rate-us window, the automatic offer, the coin roll, settings and leaving.
#include <gtest/gtest.h>

#include "game/services/build_settings.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::AdsManager;
using skybird::Data;

// Starts the menu through Open, which takes a profile edit, whether the advertising cool-down is
// still running, and how many times the app was started before. Tests then press controls by their
// object path or call the windows directly, let time run, and compare the profile in memory, the
// preferences store and what the scene shows. Reopen brings the menu up again within the same run,
// which separates what is kept for the run from what is stored.
class MainMenuTest : public MenuTest {};

// --- Rate-us window ------------------------------------------------------------------------------

struct RateCase {
  int earlierStarts;
  bool shown;
};

class RateUsOnStart : public MenuTest, public ::testing::WithParamInterface<RateCase> {};

// Showing the window moves the count in memory on to 3, while the store keeps the true number:
// with one earlier start, memory holds 3 and the store 2. Where the window stays hidden, both hold
// the earlier starts plus one.
TEST_P(RateUsOnStart, OnlyTheSecondStartOfTheAppShowsIt) {
  Open({}, true, GetParam().earlierStarts);
  EXPECT_EQ(data->entries, GetParam().shown ? 3 : GetParam().earlierStarts + 1);
  EXPECT_EQ(rate->object().activeInHierarchy(), GetParam().shown);
  // The stored count is the real one: the next start is not counted as a second one again.
  EXPECT_EQ(Data::Store().GetInt("Entries"), GetParam().earlierStarts + 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, RateUsOnStart,
                         ::testing::Values(RateCase{0, false}, RateCase{1, true},
                                           RateCase{2, false}, RateCase{7, false}));

TEST_F(MainMenuTest, TheRateUsWindowComesOnceARunEvenWhenTheMenuIsOpenedAgain) {
  Open({}, true, 1);
  ASSERT_TRUE(rate->object().activeInHierarchy());
  Click("Canvas/RateUs/Panel/Close");
  Run(0.4);
  EXPECT_TRUE(rate->object().activeInHierarchy()) << "the close control waits 0.5 s";
  Run(0.2);
  EXPECT_FALSE(rate->object().activeInHierarchy());
  Reopen();
  EXPECT_FALSE(rate->object().activeInHierarchy());
}

struct StarCase {
  int num;
  std::vector<bool> lit;
};

class RateUsStars : public MenuTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(RateUsStars, TappingStarNLightsTheFirstN) {
  Open({}, true, 1);
  rate->ClickStar(3);  // something lit before, so darkening shows
  rate->ClickStar(GetParam().num);
  std::vector<bool> lit;
  for (int i = 1; i <= 5; ++i)
    lit.push_back(Active("Canvas/RateUs/Panel/Star" + std::to_string(i) + "/Full"));
  EXPECT_EQ(lit, GetParam().lit);
}

// Numbers outside 1 to 5 are accepted: 0 and -1 leave the row dark and 9 lights all of it. The
// case of 1 also shows darkening, as stars 2 and 3 were lit by the tap before.
INSTANTIATE_TEST_SUITE_P(Numbers, RateUsStars,
                         ::testing::Values(StarCase{0, {false, false, false, false, false}},
                                           StarCase{-1, {false, false, false, false, false}},
                                           StarCase{1, {true, false, false, false, false}},
                                           StarCase{4, {true, true, true, true, false}},
                                           StarCase{5, {true, true, true, true, true}},
                                           StarCase{9, {true, true, true, true, true}}));

TEST_F(MainMenuTest, TheRateButtonOpensTheStorePagePaysExactly1000AndHides) {
  std::vector<std::string> opened;
  eng::Device::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Open({}, true, 1);
  const int before = data->coins;
  Click("Canvas/RateUs/Panel/Star2");
  Click("Canvas/RateUs/Panel/Rate");
  EXPECT_EQ(data->coins, before + 1000);
  EXPECT_EQ(Data::Store().GetInt("Coins"), before + 1000);
  const std::vector<std::string> page{skybird::BuildSettings::Current().storePageUrl};
  EXPECT_EQ(opened, page);
  EXPECT_FALSE(rate->object().activeInHierarchy());
  Run(0.6);
  EXPECT_EQ(TextAt("Canvas/Coins/Value"), std::to_string(before + 1000)) << "the label rolled";
}

TEST_F(MainMenuTest, AStorePageAddressThatIsNoWebAddressIsNotOpened) {
  skybird::BuildSettings changed = skybird::BuildSettings::Current();
  const skybird::BuildSettings saved = changed;
  changed.storePageUrl = "file:///etc/passwd";
  skybird::BuildSettings::SetCurrent(changed);
  int opened = 0;
  eng::Device::SetUrlOpener([&](const std::string&) { return ++opened > 0; });
  Open({}, true, 1);
  rate->On1000Click();
  // SetCurrent is static and its effect outlasts this test, so the saved copy goes back before the
  // expectations run and later tests see the usual page.
  skybird::BuildSettings::SetCurrent(saved);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(rate->object().activeInHierarchy());
}

// --- The automatic offer -------------------------------------------------------------------------

struct OfferCase {
  // secondOpen and thirdOpen unlock birds[1] and birds[2]; popup and interstitial are what the
  // opened menu is expected to bring, never both in these cases.
  const char* name;
  Stars stars;
  bool secondOpen, thirdOpen;
  bool coolDown;
  bool popup, interstitial;
};

class AutomaticOffer : public MenuTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(AutomaticOffer, FollowsTheProgressOnceTheCoolDownIsOver) {
  const OfferCase& c = GetParam();
  Open(
      [&](Data& d) {
        SetStars(d, c.stars);
        d.birdsData.birds[1].isOpened = c.secondOpen;
        d.birdsData.birds[2].isOpened = c.thirdOpen;
      },
      c.coolDown);
  EXPECT_EQ(popup->object().activeInHierarchy(), c.popup);
  // A request restarts the cool-down from now; without one it still lies 100 s after the start.
  const bool requested = AdsManager::nextAdsTime > skybird::Timer::UnscaledNow() + 99 - 0.01f &&
                         StatisticsSent("AdSimple", 1) > 0;
  // Both signs are needed in requested: the cool-down set at the start could also lie about 100 s
  // ahead, so the time alone would not prove a request. The 0.01 leaves room for rounding.
  EXPECT_EQ(requested, c.interstitial);
}

// Takes pairs of level and stars and leaves the rest at 0: {{4, 1}, {10, 2}} sets s[3] to 1 and
// s[9] to 2. Levels count from 1 and must lie within the campaign, as the index is not checked.
Stars Levels(std::initializer_list<std::pair<int, int>> starred) {
  Stars s(skybird::kCampaignLevelCount, 0);
  for (auto [level, n] : starred) s[level - 1] = n;
  return s;
}

// Once the cool-down is over, a star on 4 but none on 10 brings the pop-up while the second bird
// is locked. A star on 15 but none on 20 brings nothing while the third is locked. The other cases
// end in an interstitial, the one with stars on 15 and 20 even though both birds are locked.
// Within the cool-down nothing comes, even with the pop-up's other conditions met.
INSTANTIATE_TEST_SUITE_P(
    Rules, AutomaticOffer,
    ::testing::Values(OfferCase{"WithinTheCoolDown", Levels({{4, 1}}), false, false, true, false,
                                false},
                      OfferCase{"StarOn4NoneOn10SecondLocked", Levels({{4, 1}}), false, false,
                                false, true, false},
                      OfferCase{"StarOn4NoneOn10SecondOpenNoneOn15", Levels({{4, 1}}), true, false,
                                false, false, true},
                      OfferCase{"NoStarOn4NoneOn15", Levels({}), false, false, false, false, true},
                      OfferCase{"StarOn15NoneOn20ThirdLocked", Levels({{4, 1}, {10, 2}, {15, 1}}),
                                false, false, false, false, false},
                      OfferCase{"StarOn15NoneOn20ThirdOpen", Levels({{4, 1}, {10, 2}, {15, 1}}),
                                false, true, false, false, true},
                      OfferCase{"StarsOn15And20", Levels({{4, 1}, {10, 2}, {15, 1}, {20, 3}}),
                                false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Coins ---------------------------------------------------------------------------------------

TEST_F(MainMenuTest, ASecondRollStartsFromTheNumberShownAndEndsOnTheNewCount) {
  Open([](Data& d) { d.coins = 10; });
  ASSERT_EQ(TextAt("Canvas/Coins/Value"), "10");
  ASSERT_TRUE(data->AddCoins(1000));
  // Stops partway through the roll from 10 to 1010, so the next payment arrives while the label is
  // still moving.
  Run(0.2);
  const int shown = std::stoi(TextAt("Canvas/Coins/Value"));
  ASSERT_GT(shown, 10);
  ASSERT_LT(shown, 1010);
  ASSERT_TRUE(data->AddCoins(1000));
  int lowest = shown;
  for (int i = 0; i < 60; ++i) {
    world.Frame(kDt);
    // Sampled after each frame: a second roll that began again at 10 would pull lowest under shown
    // for a moment, though it could still end on 10 + 1000 + 1000 = 2010.
    lowest = std::min(lowest, std::stoi(TextAt("Canvas/Coins/Value")));
  }
  EXPECT_EQ(lowest, shown) << "the second roll went back below the number it started from";
  EXPECT_EQ(TextAt("Canvas/Coins/Value"), "2010");
}

TEST_F(MainMenuTest, ShowsTheRecordAndLeavesTheCoinHookWhenItGoes) {
  Open([](Data& d) { d.heightRecord = 12; });
  EXPECT_EQ(TextAt("Canvas/Record/Value"), "12km");
  EXPECT_EQ(data->UpdateCoins.size(), 2u) << "the coin label and the upgrade panel follow it";
  fakeLevels.insert("Level1");
  ASSERT_TRUE(world.LoadSceneNow("Level1"));
  EXPECT_EQ(data->UpdateCoins.size(), 0u) << "both leave it with the menu";
  // With no listeners left, paying still works: the profile outlives the menu scene.
  EXPECT_TRUE(data->AddCoins(5));
}

TEST_F(MainMenuTest, StartingTheMenuRestoresNormalGameSpeed) {
  Open();
  world.time().timeScale = 0;
  Reopen();
  EXPECT_EQ(world.time().timeScale, 1);
}

// --- Settings ------------------------------------------------------------------------------------

TEST_F(MainMenuTest, EachToggleFlipsItsSettingAndPictureAndTwoPressesRestoreBoth) {
  Open();
  Click("Canvas/SettingsButton");
  ASSERT_TRUE(settings->object().activeInHierarchy());
  auto picture = [&](const std::string& path) { return Get<eng::Image>(path)->sprite.name; };
  const std::string soundOn = picture("Canvas/Settings/Panel/Sound");
  ASSERT_TRUE(data->IsSoundEnbled());
  ASSERT_TRUE(data->IsMusicEnbled());

  Click("Canvas/Settings/Panel/Sound");
  EXPECT_FALSE(data->IsSoundEnbled());
  EXPECT_EQ(Data::Store().GetInt("Sound"), 0);
  EXPECT_EQ(eng::AudioListener::Volume(), 0);
  EXPECT_NE(picture("Canvas/Settings/Panel/Sound"), soundOn);
  Click("Canvas/Settings/Panel/Sound");
  EXPECT_TRUE(data->IsSoundEnbled());
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_EQ(picture("Canvas/Settings/Panel/Sound"), soundOn);

  Click("Canvas/Settings/Panel/Music");
  EXPECT_FALSE(data->IsMusicEnbled());
  EXPECT_EQ(Data::Store().GetInt("Music"), 0);
  EXPECT_EQ(picture("Canvas/Settings/Panel/Music"), "sprites/ui/menu/music_off");
  EXPECT_TRUE(data->IsSoundEnbled()) << "one toggle, one setting";

  Click("Canvas/Settings/Panel/Close");
  EXPECT_FALSE(settings->object().activeInHierarchy());
  // Opened again, the window shows what the profile holds.
  data->SetIsMusicEnbled(true);
  // The setting was changed while the window was hidden, so the picture can only be right if it
  // follows the profile and not the last press.
  Click("Canvas/SettingsButton");
  EXPECT_EQ(picture("Canvas/Settings/Panel/Music"), "sprites/ui/menu/music_on");
}

// --- Leaving -------------------------------------------------------------------------------------

class LeaveMenu : public MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeaveMenu, BackButtonAndExitControlQuitWithTheProfileOnDisk) {
  Open();
  // Memory and store are both set to 5, so a save of the profile on leaving writes the same
  // number.
  data->entries = 5;
  Data::Store().SetInt("Entries", 5);  // a change that waits for the next flush
  // Without a waiting change, the flush check after leaving would prove nothing.
  ASSERT_TRUE(Data::Store().HasUnflushedChanges());
  if (GetParam()) {
    setup->Back();
    world.Frame(kDt);
  } else {
    Click("Canvas/Exit");
  }
  EXPECT_TRUE(eng::Device::QuitRequested());
  EXPECT_FALSE(Data::Store().HasUnflushedChanges());
  // A second store on the same path reads what is on disk, not what the first one holds in memory.
  eng::PrefsStore disk;
  ASSERT_TRUE(disk.Open(Data::Store().path()));
  EXPECT_EQ(disk.GetInt("Entries"), 5);
}

INSTANTIATE_TEST_SUITE_P(Controls, LeaveMenu, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Back" : "Exit"; });

}  // namespace
}  // namespace menu_test
