// Rewarded advertisements across the in-level windows: a reward reaches only its asker, once.
#include <gtest/gtest.h>

#include "tests/game/windows_test_env.h"

namespace windows_test {
namespace {

// Lets one window's advertisement go unpaid, then has another window's advertisement pay, and
// checks that only the second asker gains. The reward hooks are process-wide, so a handler left
// over from the first request would show up as extra shots, coins or a second continue.
class WindowRewardsTest : public WindowsTest {};

TEST_F(WindowRewardsTest, AFreeShotsRequestLeftUnpaidDoesNotShareTheContinuesReward) {
  StartLevel("Level2");
  gc->AddBullets(-gc->shotsCount, {}, false);
  Run(0.5);
  freeShots->OnButton();
  SkipAd();
  ASSERT_EQ(gc->shotsCount, 0);
  Run(3.5);  // past the protection blink

  gc->points = 30;
  gc->GameOver(false);
  ASSERT_TRUE(offer->object().activeInHierarchy());
  offer->OnContinueButton();
  WatchToEnd();
  EXPECT_EQ(gc->shotsCount, 15) << "16 from the continue, one fired; none from the free shots";
  EXPECT_FALSE(offer->object().activeInHierarchy());
  EXPECT_FALSE(gc->isGameOvered);
}

TEST_F(WindowRewardsTest, AStalledContinueDoesNotContinueAgainOnTheResultWindowsReward) {
  data->coins = 700;
  StartLevel("Level2");
  gc->points = 30;
  gc->GameOver(false);
  offer->OnContinueButton();
  SkipAd();
  // The skipped advertisement leaves the offer open, and the 700 coins cover its price of 600.
  offer->OnClickForMoney();
  ASSERT_FALSE(gc->isGameOvered);
  const int shotsAfterContinue = gc->shotsCount;
  Run(3.5);

  // The continue is used up, so this loss opens the result window directly.
  gc->GameOver(false);
  ASSERT_TRUE(result->object().activeInHierarchy());
  // Read after the window has banked the points, so the 30 expected below is the doubling alone.
  const int coinsBefore = data->coins;
  result->OnX2Button();
  WatchToEnd();
  EXPECT_EQ(data->coins, coinsBefore + 30) << "paid once, to the result window";
  EXPECT_TRUE(gc->isGameOvered) << "no second continue";
  EXPECT_EQ(gc->shotsCount, shotsAfterContinue);
  EXPECT_TRUE(result->object().activeInHierarchy());
}

}  // namespace
}  // namespace windows_test
