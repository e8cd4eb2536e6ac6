// The free shots offer: its slides, its real-time countdown and restart, once per attempt.
#include <gtest/gtest.h>

#include "tests/game/windows_test_env.h"

namespace windows_test {
namespace {

class FreeShotsTest : public WindowsTest {
 protected:
  float ButtonY() const { return freeShots->button->transform().localPosition().y; }
  bool InView() const { return ButtonY() == freeShots->startBtnY + 90; }
  bool OutOfView() const { return ButtonY() == freeShots->startBtnY; }
  float BarFill() const { return freeShots->bar->fillAmount(); }
  /// Runs the ammunition dry, which makes the offer while the attempt has not been helped.
  void RunDry() { gc->AddBullets(-gc->shotsCount - 3, {}, false); }
};

TEST_F(FreeShotsTest, SlidesInWhenTheAmmunitionRunsOutAndAwayWhenTheBarIsFull) {
  StartLevel("Level1");
  ASSERT_TRUE(OutOfView()) << "the button rests out of sight";
  RunDry();
  EXPECT_TRUE(freeShots->timer);
  Run(0.35);
  EXPECT_TRUE(InView());
  // 100 steps whose waits grow from 0.0025 s to 0.151 s: at least 7.675 s in all, and at most
  // one frame more per step.
  Run(7.6 - 0.35);
  EXPECT_TRUE(InView());
  EXPECT_TRUE(freeShots->timer);
  EXPECT_GT(BarFill(), 0.9f);
  Run(1.5 + 0.35);
  EXPECT_TRUE(OutOfView());
  EXPECT_FALSE(freeShots->timer);
  EXPECT_FLOAT_EQ(BarFill(), 0.99f);

  // Nothing marked the attempt as helped, so running dry again makes the offer anew.
  RunDry();
  Run(0.35);
  EXPECT_TRUE(InView());
  EXPECT_LT(BarFill(), 0.3f) << "a fresh bar";
}

TEST_F(FreeShotsTest, RunningDryAgainWhileOutRestartsTheBarWithoutASecondSlide) {
  StartLevel("Level1");
  RunDry();
  Run(4);
  const int stepBefore = freeShots->i;
  const auto timerBefore = freeShots->timer;
  ASSERT_GT(stepBefore, 30);
  RunDry();
  EXPECT_EQ(freeShots->i, 0);
  EXPECT_EQ(freeShots->timer, timerBefore) << "the same countdown runs on";
  Run(0.05);
  EXPECT_LT(BarFill(), 0.05f);
  EXPECT_TRUE(InView());
  // A full countdown from the restart: still out where the first one would have ended.
  Run(7.0);
  EXPECT_TRUE(InView());
}

TEST_F(FreeShotsTest, TheSlidesAndTheBarRunWhileGameTimeIsStopped) {
  StartLevel("Level1");
  gc->PauseGame();
  ASSERT_EQ(world.time().timeScale, 0);
  RunDry();
  Run(0.35);
  EXPECT_TRUE(InView());
  Run(10);
  EXPECT_TRUE(OutOfView());
}

TEST_F(FreeShotsTest, AnAdvertisementWatchedToTheEndGivesTwentyOneShotsAndResumes) {
  StartLevel("Level1");
  RunDry();
  Run(1);
  Click("GameplayUI/AdsWindow/Button");
  EXPECT_TRUE(gc->isGamePaused);
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_EQ(eng::AudioListener::Volume(), 0);
  const float barAtPress = BarFill();
  WatchToEnd();
  EXPECT_EQ(gc->shotsCount, 19) << "21 capped at the bird's 20, then the shot fired";
  EXPECT_TRUE(gc->IsHelpedAds);
  EXPECT_FALSE(gc->isGamePaused);
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
  Run(0.35);
  EXPECT_TRUE(OutOfView());
  EXPECT_EQ(BarFill(), barAtPress) << "the countdown stopped at the press";
}

TEST_F(FreeShotsTest, HelpsOncePerAttemptWhateverTheAdvertisementDid) {
  enum class Outcome { Paid, Skipped, Failed };
  for (Outcome outcome : {Outcome::Paid, Outcome::Skipped, Outcome::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    Ads(outcome == Outcome::Failed ? skybird::platform::HouseAdsSettings::Fill::Never
                                   : skybird::platform::HouseAdsSettings::Fill::Always);
    StartLevel("Level1");
    RunDry();
    Run(0.5);
    freeShots->OnButton();
    if (outcome == Outcome::Paid) WatchToEnd();
    if (outcome == Outcome::Skipped) SkipAd();
    if (outcome == Outcome::Failed) LetLoadFail();
    EXPECT_EQ(gc->shotsCount, outcome == Outcome::Paid ? 19 : 0);
    EXPECT_EQ(gc->IsHelpedAds, outcome != Outcome::Failed);
    EXPECT_FALSE(gc->isGamePaused) << "the level resumes in every case";
    EXPECT_EQ(world.time().timeScale, 1);
    Run(0.35);
    ASSERT_TRUE(OutOfView());

    RunDry();
    Run(0.35);
    EXPECT_TRUE(OutOfView()) << "no second offer in this attempt";
    EXPECT_EQ(ads->rewardedState(), skybird::AdsManager::RewardedState::None);
  }
  Ads(skybird::platform::HouseAdsSettings::Fill::Always);
}

TEST_F(FreeShotsTest, TheResultWindowWithdrawsARunningOffer) {
  StartLevel("Level1", 1);
  RunDry();
  Run(0.5);
  ASSERT_TRUE(InView());
  gc->GameOver(false);
  ASSERT_TRUE(result->object().activeInHierarchy());
  EXPECT_FALSE(freeShots->timer);
  Run(0.35);
  EXPECT_TRUE(OutOfView());
}

// A penalty told in the same physics step as the ending comes after it: no offer over the result.
TEST_F(FreeShotsTest, RunningDryAfterTheEndMakesNoOffer) {
  StartLevel("Level1", 1);
  gc->GameOver(false);
  ASSERT_TRUE(result->object().activeInHierarchy());
  RunDry();
  Run(0.5);
  EXPECT_FALSE(freeShots->timer);
  EXPECT_TRUE(OutOfView());
}

TEST_F(FreeShotsTest, APressAfterTheOfferRanOutAsksForNothing) {
  StartLevel("Level1");
  RunDry();
  Run(10);
  ASSERT_FALSE(freeShots->timer);
  freeShots->OnButton();
  EXPECT_FALSE(gc->isGamePaused);
  EXPECT_EQ(ads->rewardedState(), skybird::AdsManager::RewardedState::None);
}

}  // namespace
}  // namespace windows_test
