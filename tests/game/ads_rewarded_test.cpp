// Rewarded advertisements: fetch, pay at the countdown's end, close, fail, hook order, threads.
#include <gtest/gtest.h>

#include <thread>

#include "tests/game/ads_test_support.h"

namespace ads_test {
namespace {

using State = AdsManager::RewardedState;
using Strings = std::vector<std::string>;

// Follows a rewarded request through the manager's states: Fetching until a frame delivers the
// load answer, Waiting for a moment, Showing while the overlay is up, then None. Most outcomes are
// checked through Window, whose handlers write to `heard` and take themselves off the manager's
// static hooks. Those hooks are shared by all requests, so the tests also check what is left on
// them afterwards. Time is stepped by hand: Answer() delivers a load result, Frames(2) passes the
// wait, and five one-second frames earn the reward, which is paid only on closing.
class RewardedTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Boot();
  }
};

TEST_F(RewardedTest, WatchedToTheEndPaysAsItClosesAndRestartsTheCoolDown) {
  Window* w = MakeWindow();
  // Moves the clock away from its start, so that a restarted cool-down, closing time + 100,
  // differs from the 100 set at boot.
  timer->UnscaledGameTime = 40;
  w->Ask();
  // Fetching: the fader covers the screen, nothing answered yet.
  EXPECT_EQ(ads->rewardedState(), State::Fetching);
  EXPECT_TRUE(FaderShown());
  ASSERT_TRUE(ads->rewardedAd);
  EXPECT_EQ(ads->rewardedAd->unitId(), "test/rewarded");

  Answer();
  EXPECT_EQ(ads->rewardedState(), State::Waiting);
  EXPECT_EQ(Stats(), Strings{"AdRewarded"}) << "counted once loaded, before it shows";
  // The overlay does not come with the answer itself; the waiting state needs these frames to run
  // out first.
  Frames(2);
  EXPECT_EQ(ads->rewardedState(), State::Showing);
  EXPECT_FALSE(FaderShown());
  HouseAdOverlay* overlay = Overlay();
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->rewarded());

  // The game is paused while it shows: the countdown runs on real time all the same.
  world.time().timeScale = 0;
  Frames(4, 1.0);
  EXPECT_TRUE(heard.empty()) << "4 of 5 seconds watched";
  EXPECT_FALSE(Part("Close").activeSelf());
  Frames(1, 1.0);
  EXPECT_TRUE(Part("Close").activeSelf()) << "the close button comes when the reward is earned";
  Frames(5, 1.0);
  // Paid as the player closes it, so nothing the reward resumes runs unseen behind it.
  EXPECT_TRUE(heard.empty()) << "earned, not yet paid, however long it stays open";

  // Read before the tap, because the close itself sets the next allowed time from this clock.
  const float closedAt = timer->UnscaledGameTime;
  Tap(Part("Close"));
  EXPECT_EQ(heard, (Strings{"reward", "closed"})) << "paid once, right before the close";
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, closedAt + 100);
  EXPECT_EQ(ads->rewardedState(), State::None);
  // Closing pays and resets the state at once, but the overlay object goes only with the next
  // frame.
  Frames(1);
  EXPECT_FALSE(Overlay()) << "the overlay is gone";
  EXPECT_TRUE(AdsManager::Reward.empty() && AdsManager::AdsFailed.empty() &&
              AdsManager::OnAdsClosed.empty());
}

TEST_F(RewardedTest, ClosedBeforeTheCountdownEndsGivesNoRewardOnlyTheClosedHook) {
  Window* w = MakeWindow();
  w->Ask();
  UntilShown();
  // Three of five seconds: Skip is offered, Close is not yet.
  Frames(3, 1.0);
  EXPECT_TRUE(Part("Skip").activeSelf()) << "leaving early is offered during the countdown";
  Overlay()->Close();
  EXPECT_TRUE(heard.empty()) << "the close button is not there yet; Close waits for it";
  Tap(Part("Skip"));
  EXPECT_EQ(heard, Strings{"closed"});
  // Ten more seconds would take the total well past five, so a countdown still running after the
  // skip would show up here as a reward.
  Frames(10, 1.0);
  EXPECT_EQ(heard, Strings{"closed"}) << "no late reward after leaving";
  // Window::OnAdsClosed removes the failed and closed handlers but not the reward one, so the
  // manager has to clear it. Left there, it would be paid by the next request.
  EXPECT_TRUE(AdsManager::Reward.empty()) << "the unpaid reward handler was retired";
}

TEST_F(RewardedTest, LoadFailureRunsOnlyAdsFailedWithoutCoolDownOrStatistic) {
  SetFill("never");
  Window* w = MakeWindow();
  // Boot has already set a cool-down, so the check is that this value stays as it is, not that it
  // is zero.
  const float before = AdsManager::nextAdsTime;
  w->Ask();
  EXPECT_TRUE(FaderShown());
  Answer();
  EXPECT_EQ(heard, Strings{"failed"});
  EXPECT_FALSE(FaderShown());
  EXPECT_EQ(ads->rewardedState(), State::None);
  EXPECT_FLOAT_EQ(AdsManager::nextAdsTime, before);
  EXPECT_TRUE(Stats().empty());
  // A filled request shows its overlay two frames after the answer, so three frames are enough to
  // see that none comes.
  Frames(3);
  EXPECT_FALSE(Overlay());
}

TEST_F(RewardedTest, WithNoHandlersTheOutcomeOnlyHidesTheFader) {
  SetFill("never");
  ads->ShowRewardedAd();
  Answer();
  EXPECT_FALSE(FaderShown());
  // The second request also shows that the failure left no state behind that would refuse it.
  SetFill("always");
  ads->ShowRewardedAd();
  UntilShown();
  Frames(5, 1.0);
  Overlay()->Close();
  EXPECT_FALSE(FaderShown());
  EXPECT_EQ(ads->rewardedState(), State::None);
}

TEST_F(RewardedTest, HooksRunInTheOrderHandlersWereAddedAndADuplicateRunsTwice) {
  Window* a = MakeWindow("a");
  Window* b = MakeWindow("b");
  // Hand-made requests: both windows add their handlers, a twice, then one asks.
  AdsManager::Reward.Add(a, &Window::Reward);
  AdsManager::Reward.Add(b, &Window::Reward);
  AdsManager::Reward.Add(a, &Window::Reward);
  AdsManager::OnAdsClosed.Add(b, &Window::OnAdsClosed);
  AdsManager::OnAdsClosed.Add(a, &Window::OnAdsClosed);
  ads->ShowRewardedAd();
  UntilShown();
  Frames(5, 1.0);
  Overlay()->Close();
  // The closed hook was filled with b before a, so its order differs from the reward hook's; each
  // hook keeps its own order.
  EXPECT_EQ(heard, (Strings{"a:reward", "b:reward", "a:reward", "b:closed", "a:closed"}));
  EXPECT_TRUE(AdsManager::Reward.empty()) << "each run removed one copy";
}

TEST_F(RewardedTest, EveryOutcomeReachesTheHandlersOnTheFrameLoopThread) {
  const std::thread::id loop = std::this_thread::get_id();
  Window* w = MakeWindow();
  // Answers are posted from the SDK's worker; none arrives inside a call or without a frame.
  w->Ask();
  // The worker has finished after this, yet the state must not change: the answer sits in the
  // dispatcher until a frame runs it.
  HouseAds::Get().WaitIdle();
  EXPECT_EQ(ads->rewardedState(), State::Fetching) << "posted, waiting for the next frame";
  world.Frame(kDt);
  EXPECT_EQ(ads->rewardedState(), State::Waiting);
  Frames(2);
  Frames(5, 1.0);
  Overlay()->Close();
  // The fill is changed before the second request, so one window goes through both the paid and
  // the failed path.
  SetFill("never");
  w->Ask();
  Answer();
  EXPECT_EQ(heard, (Strings{"reward", "closed", "failed"}));
  // One entry per handler call, so the size check makes sure that the loop below covers all three
  // outcomes.
  ASSERT_EQ(w->threads.size(), 3u);
  for (const std::thread::id& t : w->threads) EXPECT_EQ(t, loop);
}

TEST_F(RewardedTest, AnotherRequestWhileOneRunsDoesNotStartASecondAdvertisement) {
  Window* first = MakeWindow("first");
  Window* second = MakeWindow("second");
  ASSERT_TRUE(first->Request());
  const auto ad = ads->rewardedAd;
  EXPECT_FALSE(second->Request()) << "refused";
  EXPECT_EQ(ads->rewardedAd, ad) << "the running advertisement is kept";
  EXPECT_TRUE(heard.empty()) << "the refusal comes with the next frame, not inside the call";
  Answer();
  // The same frame delivers the refusal and the first window's load answer; only the refused
  // window may hear a failure.
  EXPECT_EQ(heard, Strings{"second:failed"});
  // The first request carries on undisturbed, from its wait through the countdown to its own
  // reward and close.
  Frames(2);
  Frames(5, 1.0);
  Overlay()->Close();
  EXPECT_EQ(heard, (Strings{"second:failed", "first:reward", "first:closed"}));
}

}  // namespace
}  // namespace ads_test
