// The upgrade panel: values, bars and prices of the selected bird, and buying upgrades with coins.
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::BirdData;
using skybird::BirdsDataSO;
using skybird::Data;
using skybird::UIBirdData;

// These prefixes end in a slash, so the tests append child paths to them directly.
const std::string kShots = "Canvas/Upgrades/Shots/";
const std::string kPower = "Canvas/Upgrades/Power/";
const std::string kHP = "Canvas/Upgrades/HP/";

/// The menu on a catalogue of its own: bird 0 is the example bird (shots 20 + 5 a level up to
/// 40, first upgrade 30 coins).
class UpgradesTest : public MenuTest {
 protected:
  // The catalogue is put in after the base set-up and before Open(), so the menu scene finds it
  // when it is built.
  void SetUp() override {
    MenuTest::SetUp();
    auto catalogue = std::make_shared<BirdsDataSO>();
    // The values go by position, four for each stat: maximum, start, step per level and first
    // price. Shots are 40, 20, 5, 30 and power is 100, 30, 10, 25.
    BirdData example{"Example", 40, 20, 5, 30, 100, 30, 10, 25, 3, 1, 1, 60, 0};
    catalogue->info = {example, example, example};
    catalogue->info[1].startShots = 25;
    catalogue->info[1].maxShots = 50;
    // Keeps bird 1 closed on a fresh profile, which the test of the unavailable bird relies on.
    catalogue->info[1].openOnLevel = 9;
    catalogue->info[2].openOnLevel = 21;
    world.assets().Put<BirdsDataSO>("birds", catalogue);
    // Shares the catalogue with the assets, so a test can still change a bird before it calls
    // OpenWith(), as Hearts does.
    birds = catalogue;
  }
  // Shapes bird 0 through the edit step of Open(), which runs before the menu is shown, so the
  // panel's first drawing already has these coins and levels. The power level is left as it is.
  void OpenWith(int coins, int shotsLevel = 0, int hpLevel = 0) {
    Open([&](Data& d) {
      d.coins = coins;
      d.birdsData.birds[0].shotsValue = shotsLevel;
      d.birdsData.birds[0].HpValue = hpLevel;
    });
  }
  float Fill(const std::string& path) { return Get<eng::Image>(path)->fillAmount(); }
  std::shared_ptr<BirdsDataSO> birds;
};

TEST(UpgradePrices, EachUpgradeCostsTwiceTheOneBefore) {
  struct Case {
    int level, start, price;
  };
  // The price is start times 2 to the power of level: 30 at level 3 gives 30 * 8 = 240. At level
  // 40 the product no longer fits an int, so the price stops at INT_MAX. A start of 0 stays 0 at
  // level 2.
  for (const Case& c : {Case{0, 30, 30}, Case{1, 30, 60}, Case{3, 30, 240}, Case{10, 1, 1024},
                        Case{40, 30, INT_MAX}, Case{2, 0, 0}})
    EXPECT_EQ(UIBirdData::Price(c.level, c.start), c.price) << c.level << " " << c.start;
}

TEST_F(UpgradesTest, TheExampleBirdShowsItsValueBarsAndPrice) {
  // Two levels make 20 + 2 * 5 = 30 shots, so the bar stands at 30/40 = 0.75 and its preview of
  // the next level at 35/40 = 0.875. The price has doubled twice, from 30 to 120.
  OpenWith(1000, 2);
  EXPECT_EQ(TextAt(kShots + "Value"), "30/40");
  EXPECT_FLOAT_EQ(Fill(kShots + "Bar/Current"), 0.75f);
  EXPECT_FLOAT_EQ(Fill(kShots + "Bar/Next"), 0.875f);
  EXPECT_EQ(panel->priceShotsValue, 4 * 30);
  EXPECT_EQ(TextAt(kShots + "Upgrade/Up/Price"), "120");
  EXPECT_EQ(TextAt(kPower + "Value"), "30/100");
  EXPECT_EQ(TextAt(kHP + "Value"), "1/3");
}

TEST_F(UpgradesTest, CoinsExactlyThePricePayAndOneLessChangesNothing) {
  OpenWith(29);
  // Kept to compare later: a refused purchase must leave the stored profile alone too, not only
  // the one in memory.
  const std::string stored = Data::Store().GetString("BirdsData");
  EXPECT_FALSE(Active(kShots + "Upgrade/Up/Buy")) << "the buy part shows only when it can be paid";
  EXPECT_EQ(Get<eng::Image>(kShots + "Upgrade/Up/Bg1")->color,
            Get<skybird::UIUpgradeButton>(kShots + "Upgrade")->color1NotEnough);
  // Calls the handler directly, because the buy part is hidden and cannot be clicked. The handler
  // has to check the coins itself.
  panel->OnUpgradeShotsClick();
  Run(0.5);
  EXPECT_EQ(data->coins, 29);
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 0);
  EXPECT_EQ(Data::Store().GetString("BirdsData"), stored);
  EXPECT_EQ(TextAt(kShots + "Value"), "20/40");

  ASSERT_TRUE(data->AddCoins(1));  // the coins hook tells the buttons; no redraw is asked for
  ASSERT_TRUE(Active(kShots + "Upgrade/Up/Buy"));
  EXPECT_EQ(Get<eng::Image>(kShots + "Upgrade/Up/Bg1")->color,
            Get<skybird::UIUpgradeButton>(kShots + "Upgrade")->color1Enough);
  Click(kShots + "Upgrade/Up/Buy");
  // Gives the panel time to reach its new values before the texts and bars are read.
  Run(0.8);
  EXPECT_EQ(data->coins, 0);
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 1);
  EXPECT_NE(Data::Store().GetString("BirdsData").find("\"shotsValue\":1"), std::string::npos);
  EXPECT_EQ(TextAt(kShots + "Value"), "25/40");
  EXPECT_EQ(TextAt(kShots + "Upgrade/Up/Price"), "60");
  EXPECT_FLOAT_EQ(Fill(kShots + "Bar/Current"), 25 / 40.f);
  EXPECT_FLOAT_EQ(Fill(kShots + "Bar/Next"), 30 / 40.f);
  EXPECT_FALSE(Active(kShots + "Upgrade/Up/Buy")) << "0 coins pay for nothing";
}

// Each buy button raises its own stat, by one level, and no other.
struct BuyCase {
  std::string panel;
  // A pointer to member lets one test body read whichever level field the case names.
  int skybird::BirdDynamicData::*level;
  std::string value;  // the panel's value after one level
};
// The values are start plus one step: 20 + 5, 30 + 10 and 1 + 1.
const BuyCase kBuyCases[] = {{kShots, &skybird::BirdDynamicData::shotsValue, "25/40"},
                             {kPower, &skybird::BirdDynamicData::powerValue, "40/100"},
                             {kHP, &skybird::BirdDynamicData::HpValue, "2/3"}};

// The parameter is an index into kBuyCases, so a new case also needs its index and its name in the
// list that starts the suite.
class BuyButtons : public UpgradesTest, public ::testing::WithParamInterface<int> {};

TEST_P(BuyButtons, EachRaisesItsOwnStatOnly) {
  const BuyCase& c = kBuyCases[GetParam()];
  OpenWith(1000);
  Click(c.panel + "Upgrade/Up/Buy");
  Run(0.8);
  const skybird::BirdDynamicData& bird = data->birdsData.birds[0];
  // Comparing addresses picks out the case that was bought: its level must be 1 and the others 0.
  for (const BuyCase& other : kBuyCases)
    EXPECT_EQ(bird.*other.level, &other == &c ? 1 : 0) << other.panel;
  EXPECT_EQ(TextAt(c.panel + "Value"), c.value);
}

INSTANTIATE_TEST_SUITE_P(Stats, BuyButtons, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                           return std::string(info.param == 0   ? "Shots"
                                              : info.param == 1 ? "Power"
                                                                : "HP");
                         });

TEST_F(UpgradesTest, AStatAtItsMaximumKeepsItsOldPriceHidesItsButtonAndIgnoresPresses) {
  // Level 3 gives 20 + 3 * 5 = 35 shots at a price of 30 * 8 = 240, so a single purchase reaches
  // the maximum of 40.
  OpenWith(100000, 3);
  ASSERT_EQ(TextAt(kShots + "Value"), "35/40");
  ASSERT_EQ(TextAt(kShots + "Upgrade/Up/Price"), "240");
  panel->OnUpgradeShotsClick();
  Run(0.8);
  EXPECT_EQ(TextAt(kShots + "Value"), "40/40");
  EXPECT_FALSE(panel->isUpgradableShots);
  EXPECT_FALSE(Active(kShots + "Upgrade/Up"));
  EXPECT_TRUE(Active(kShots + "Upgrade/Max"));
  EXPECT_EQ(TextAt(kShots + "Upgrade/Up/Price"), "240") << "the old price text stays";
  EXPECT_FALSE(Active(kShots + "Bar/Next"));
  // There are coins enough for another level, so only the maximum can stop this second press.
  const int coins = data->coins;
  panel->OnUpgradeShotsClick();
  EXPECT_EQ(data->coins, coins);
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 4);
}

struct HeartCase {
  int startHP;
  int level;
  // One entry for each of the three icons, from H0 on.
  std::vector<bool> shown;
};

class Hearts : public UpgradesTest, public ::testing::WithParamInterface<HeartCase> {};

TEST_P(Hearts, TheFirstHpIconsAreShownAndOpaqueTheRestHiddenAndClear) {
  // Changed before OpenWith(), so that the panel draws from the new start value.
  birds->info[0].startHP = GetParam().startHP;
  OpenWith(0, 0, GetParam().level);
  for (int k = 0; k < 3; ++k) {
    auto* icon = Get<eng::Image>(kHP + "Hearts/H" + std::to_string(k));
    // Checks the icon's own switch, apart from whether its parents are active.
    EXPECT_EQ(icon->object().activeSelf(), GetParam().shown[k]) << "icon " << k;
    EXPECT_EQ(icon->color.a, GetParam().shown[k] ? 1.f : 0.f) << "icon " << k;
  }
}

// The number of icons shown is startHP plus level: 1 + 1 shows two, 1 + 2 all three, 0 + 0 none.
INSTANTIATE_TEST_SUITE_P(HitPoints, Hearts,
                         ::testing::Values(HeartCase{1, 1, {true, true, false}},
                                           HeartCase{0, 0, {false, false, false}},
                                           HeartCase{1, 2, {true, true, true}},
                                           HeartCase{1, 0, {true, false, false}}));

TEST_F(UpgradesTest, ThePanelFollowsTheSelectionAndRedrawsOnMinusOne) {
  OpenWith(0);
  Click("Canvas/Selector/Right");
  Run(0.5);
  EXPECT_EQ(panel->selectedIndex, 1);
  EXPECT_EQ(TextAt(kShots + "Value"), "25/50");
  // Written straight into the profile, which does not redraw the panel, so the test asks for it.
  // With -1 the panel keeps bird 1 selected and shows 25 + 2 * 5 = 35.
  data->birdsData.birds[1].shotsValue = 2;
  panel->UpdateBirdData(-1);
  Run(0.5);
  EXPECT_EQ(panel->selectedIndex, 1);
  EXPECT_EQ(TextAt(kShots + "Value"), "35/50");
}

TEST_F(UpgradesTest, AnUnavailableBirdCanBeUpgradedAllTheSame) {
  OpenWith(1000);
  Click("Canvas/Selector/Right");
  ASSERT_FALSE(selector->IsAvailable(1));
  panel->OnUpgradePowerClick();
  EXPECT_EQ(data->birdsData.birds[1].powerValue, 1);
  EXPECT_EQ(data->coins, 1000 - 25);
}

TEST_F(UpgradesTest, QuickPressesEndOnTheLatestValues) {
  OpenWith(100000);
  for (int i = 0; i < 3; ++i) {
    Click(kPower + "Upgrade/Up/Buy");  // a frame between press and release, no wait after
  }
  // Levels and coins change with each press, before any wait. The prices double from 25 to 50 to
  // 100, and the labels are read only after the run below.
  EXPECT_EQ(data->birdsData.birds[0].powerValue, 3);
  EXPECT_EQ(data->coins, 100000 - 25 - 50 - 100);
  Run(0.8);
  EXPECT_EQ(TextAt(kPower + "Value"), "60/100");
  EXPECT_FLOAT_EQ(Fill(kPower + "Bar/Current"), 0.6f);
  EXPECT_EQ(TextAt(kPower + "Upgrade/Up/Price"), "200");
}

TEST_F(UpgradesTest, CoinsThatTheRateUsWindowPaysMakeAnUpgradeAffordableAtOnce) {
  // One earlier start is stored, and with it the rate window is up when the menu opens.
  Open([](Data& d) { d.coins = 0; }, true, 1);
  ASSERT_TRUE(rate->object().activeInHierarchy());
  ASSERT_FALSE(Active(kShots + "Upgrade/Up/Buy"));
  Click("Canvas/RateUs/Panel/Rate");
  ASSERT_EQ(data->coins, 1000);
  for (const std::string& stat : {kShots, kPower, kHP}) {
    SCOPED_TRACE(stat);
    EXPECT_TRUE(Active(stat + "Upgrade/Up/Buy"));
    EXPECT_EQ(Get<eng::Image>(stat + "Upgrade/Up/Bg1")->color,
              Get<skybird::UIUpgradeButton>(stat + "Upgrade")->color1Enough);
  }
  Click(kShots + "Upgrade/Up/Buy");
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 1);
  EXPECT_EQ(data->coins, 1000 - 30);
  // Spending follows too: the coins left no longer pay a dear upgrade.
  ASSERT_TRUE(data->AddCoins(-(data->coins - 10)));
  // 10 coins are left, less than the 25 of the first power upgrade, so its buy part hides without
  // a redraw being asked for.
  EXPECT_FALSE(Active(kPower + "Upgrade/Up/Buy"));
}

}  // namespace
}  // namespace menu_test
