// The continue offer: when it comes, its price, its countdown, its coin and advert continues.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/windows_test_env.h"

namespace windows_test {
namespace {

// Fixture for the moment an attempt is lost. Lose sets points and shots directly and then ends the
// attempt through GameOver(false), after which either the offer or the result window is open. The
// window checks use activeInHierarchy, so a window under an inactive parent counts as closed.
class ContinueOfferTest : public WindowsTest {
 protected:
  /// Loses the attempt with the bird at its height; `shots` left beforehand.
  void Lose(int points = 30, int shots = 2) {
    gc->points = points;
    gc->SetShotsCount(shots);
    gc->GameOver(false);
  }
  bool OfferOpen() const { return offer->object().activeInHierarchy(); }
  bool ResultOpen() const { return result->object().activeInHierarchy(); }
  float BarFill() const { return offer->timerBarImage->fillAmount(); }
};

// The height limit is inclusive: 5 brings the offer and 4.9 does not. A win goes straight to the
// result, even from a height that would bring the offer after a loss.
TEST_F(ContinueOfferTest, ComesOncePerAttemptOnlyAfterALossHighEnough) {
  struct Case {
    const char* what;
    float birdY;
    bool win;
    bool expectOffer;
  };
  const Case cases[] = {
      {"loss at height 10", 10, false, true},
      {"loss at height 5", 5, false, true},
      {"loss at height 4.9", 4.9f, false, false},
      {"win at height 10", 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 0 coins makes the banking visible: the total stays 0 while the offer is open
    // and is 30 once the result is.
    data->coins = 0;
    StartLevel("Level1", c.birdY);
    gc->points = 30;
    if (c.win)
      gc->SetStarsCount(3);
    else
      gc->GameOver(false);
    EXPECT_EQ(OfferOpen(), c.expectOffer);
    EXPECT_EQ(ResultOpen(), !c.expectOffer);
    EXPECT_EQ(data->coins, c.expectOffer ? 0 : 30) << "points are banked only with the result";
  }
}

// The numbered levels here cost 500 plus 100 times their number, so Level3 costs 800 and Level10
// 1500; Beach costs 500. Coins equal to the price are enough. One coin less hides the button, but
// the offer still opens and its label still shows the price.
TEST_F(ContinueOfferTest, PricesTheCoinContinueByLevel) {
  struct Case {
    const char* scene;
    int coins;
    bool buttonShown;
    const char* label;
  };
  const Case cases[] = {
      {"Level3", 800, true, "for 800"}, {"Level3", 799, false, "for 800"},
      {"Level1", 600, true, "for 600"}, {"Level10", 1499, false, "for 1500"},
      {"Beach", 500, true, "for 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " with " + std::to_string(c.coins));
    data->coins = c.coins;
    StartLevel(c.scene);
    Lose();
    ASSERT_TRUE(OfferOpen());
    EXPECT_EQ(Active(offer->continueForMoney), c.buttonShown);
    EXPECT_EQ(TextOf(offer->priceTxt), c.label);
  }
}

// The time scale is 0 while the offer is open, so a countdown in game time would never move. Each
// 0.03 s step adds about 0.01 to the bar, which makes 1.5 s half of it.
TEST_F(ContinueOfferTest, BarFillsInRealTimeThenTheAttemptEndsWithItsCoins) {
  data->coins = 7;
  StartLevel("Level2");
  Lose(30);
  EXPECT_EQ(world.time().timeScale, 0);
  Run(1.5);
  EXPECT_NEAR(BarFill(), 0.5f, 0.02f);
  // 101 steps of 0.03 s: the bar passes full after 3.03 s.
  Run(1.45);
  // 2.95 s have passed here, just short of the end; the next 0.2 s cross it.
  EXPECT_TRUE(OfferOpen());
  EXPECT_FALSE(ResultOpen());
  EXPECT_EQ(data->coins, 7);
  Run(0.2);
  EXPECT_FALSE(OfferOpen());
  EXPECT_TRUE(ResultOpen());
  // The 7 coins held before plus the 30 points of the attempt.
  EXPECT_EQ(data->coins, 37);
  EXPECT_TRUE(gc->isGameOvered);
}

TEST_F(ContinueOfferTest, PayingWithCoinsContinuesWithSixteenShotsAndOneShotFired) {
  data->coins = 800;
  StartLevel("Level3");
  Lose(30, 2);
  Run(0.5);
  Click("GameplayUI/ContinueWindow/Panel/Buttons/ForMoney");
  EXPECT_EQ(data->coins, 0);
  EXPECT_FALSE(OfferOpen());
  EXPECT_FALSE(ResultOpen());
  EXPECT_FALSE(gc->isGameOvered);
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(gc->shotsCount, 17) << "2 + 16, then the shot fired at once";
  EXPECT_EQ(gc->points, 30) << "nothing else of the attempt changes";
  // The bar would have run out by now; the continue stopped it for good.
  Run(4);
  EXPECT_FALSE(ResultOpen());
  EXPECT_EQ(data->coins, 0);
}

TEST_F(ContinueOfferTest, ContinueIsCappedAtTheBirdsMaximum) {
  data->coins = 600;
  StartLevel("Level1");
  Lose(0, 10);
  offer->OnClickForMoney();
  EXPECT_EQ(gc->shotsCount, 19) << "10 + 16 capped at 20, then one shot";
}

// The coins are checked again at the click, not only when the button is shown. A refusal must
// leave the coins, the pause and the running countdown as they were, so the attempt still ends by
// itself and banks 700 + 30.
TEST_F(ContinueOfferTest, ARefusedPaymentBuysNoContinue) {
  data->coins = 800;
  StartLevel("Level3");
  Lose(30);
  ASSERT_TRUE(Active(offer->continueForMoney));
  data->coins = 700;  // spent since the offer was priced
  offer->OnClickForMoney();
  EXPECT_EQ(data->coins, 700);
  EXPECT_TRUE(OfferOpen());
  EXPECT_TRUE(gc->isGameOvered);
  EXPECT_EQ(world.time().timeScale, 0);
  Run(3.5);
  EXPECT_TRUE(ResultOpen()) << "the countdown went on and ended the attempt";
  EXPECT_EQ(data->coins, 730);
}

TEST_F(ContinueOfferTest, AnAdvertisementWatchedToTheEndContinues) {
  StartLevel("Level2");
  Lose(30, 0);
  Run(0.9);
  Click("GameplayUI/ContinueWindow/Panel/Buttons/ForAds");
  // Read before the advertisement plays, since the click is what stops the bar. 0.9 s is 30 steps,
  // so about 0.3; the tolerance leaves room for the frames of the click.
  const float stoppedAt = BarFill();
  EXPECT_EQ(eng::AudioListener::Volume(), 0);
  WatchToEnd();
  EXPECT_FALSE(OfferOpen());
  EXPECT_FALSE(ResultOpen());
  EXPECT_FALSE(gc->isGameOvered);
  EXPECT_EQ(gc->shotsCount, 15);
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  EXPECT_NEAR(stoppedAt, 0.3f, 0.03f);
}

TEST_F(ContinueOfferTest, AFailedAdvertisementEndsTheAttemptAsIfTheBarRanOut) {
  // Set before the offer asks for an advertisement, so that the load fails.
  Ads(skybird::platform::HouseAdsSettings::Fill::Never);
  data->coins = 3;
  StartLevel("Level2");
  Lose(30);
  offer->OnContinueButton();
  LetLoadFail();
  EXPECT_FALSE(OfferOpen());
  EXPECT_TRUE(ResultOpen());
  EXPECT_EQ(data->coins, 33);
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
}

// Closing early neither continues nor ends the attempt. The 5 s wait is longer than a whole
// countdown, so a restarted bar would have opened the result and banked the points.
TEST_F(ContinueOfferTest, AnAdvertisementClosedEarlyLeavesTheOfferStalled) {
  data->coins = 700;
  StartLevel("Level2");
  Lose(30, 0);
  Run(0.6);
  offer->OnContinueButton();
  const float stoppedAt = BarFill();
  SkipAd();
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  Run(5);
  EXPECT_TRUE(OfferOpen()) << "the countdown does not restart";
  EXPECT_FALSE(ResultOpen());
  // Exact equality holds because the stopped bar is not written again.
  EXPECT_EQ(BarFill(), stoppedAt);
  EXPECT_EQ(data->coins, 700);
  // Paying is still possible, and only this continue happens.
  offer->OnClickForMoney();
  EXPECT_FALSE(OfferOpen());
  // Level2 costs 700, so the payment takes everything; the shots go 0 + 16 - 1 = 15.
  EXPECT_EQ(data->coins, 0);
  EXPECT_EQ(gc->shotsCount, 15);
}

// The continue leaves no coins, but that is not what keeps the offer away, since an offer opens
// even when its price cannot be paid. It has already been used in this attempt. The final 30 coins
// are the points, banked once.
TEST_F(ContinueOfferTest, ASecondLossInTheSameAttemptGoesStraightToTheResult) {
  data->coins = 600;
  StartLevel("Level1");
  Lose(30);
  offer->OnClickForMoney();
  ASSERT_FALSE(gc->isGameOvered);
  Run(3.5);  // past the protection blink
  gc->GameOver(false);
  EXPECT_FALSE(OfferOpen());
  EXPECT_TRUE(ResultOpen());
  EXPECT_EQ(data->coins, 30);
}

}  // namespace
}  // namespace windows_test
