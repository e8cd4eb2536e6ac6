// A reward reaches only the window that asked, and once per request: stale and gone handlers.
#include <gtest/gtest.h>

#include "tests/game/ads_test_support.h"

namespace ads_test {
namespace {

using Strings = std::vector<std::string>;

class StaleHandlersTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Boot();
  }
  /// Shows the requested advertisement and leaves it before it pays.
  void LeaveEarly() {
    UntilShown();
    Frames(2, 1.0);
    Overlay()->Skip();
  }
  void WatchToTheEnd() {
    UntilShown();
    Frames(5, 1.0);
    Overlay()->Close();
  }
};

TEST_F(StaleHandlersTest, ARewardHandlerLeftAfterAnUnpaidCloseIsNotPaidByTheNextRequest) {
  // The hand-made protocol leaves the reward handler on its hook when the player leaves early.
  Window* popup = MakeWindow("popup");
  popup->Ask();
  LeaveEarly();
  EXPECT_EQ(heard, Strings{"popup:closed"});
  EXPECT_TRUE(AdsManager::Reward.empty());

  Window* result = MakeWindow("result");
  result->Ask();
  WatchToTheEnd();
  EXPECT_EQ(heard, (Strings{"popup:closed", "result:reward", "result:closed"}));
}

TEST_F(StaleHandlersTest, TheSameWindowAskingAgainAfterAnUnpaidCloseIsPaidOnce) {
  for (const bool throughTheManager : {false, true}) {
    SCOPED_TRACE(throughTheManager ? "RequestRewarded" : "hand-made handlers");
    heard.clear();
    Window* popup = MakeWindow("popup");
    auto ask = [&] { throughTheManager ? (void)popup->Request() : popup->Ask(); };
    ask();
    LeaveEarly();
    ask();
    WatchToTheEnd();
    EXPECT_EQ(heard, (Strings{"popup:closed", "popup:reward", "popup:closed"}));
  }
}

TEST_F(StaleHandlersTest, AWindowThatGoesAwayBeforeTheAnswerHearsNothing) {
  // The answer comes at each stage of the request: while loading, and while the ad shows.
  struct Case {
    const char* name;
    bool fill;
    int framesBeforeRemoval;  // after the request
  };
  for (const Case& c : {Case{"load fails", false, 0}, Case{"ad pays and closes", true, 0},
                        Case{"removed while the ad shows", true, 3}}) {
    SCOPED_TRACE(c.name);
    heard.clear();
    SetFill(c.fill ? "always" : "never");
    eng::Object* scene = world.CreateObject("LevelWindow");
    Window* w = MakeWindow("gone", scene);
    ASSERT_TRUE(w->Request());
    if (c.framesBeforeRemoval > 0) {
      Answer();
      Frames(c.framesBeforeRemoval - 1);
    }
    world.Destroy(scene);
    if (c.fill) {
      if (c.framesBeforeRemoval == 0) UntilShown();
      Frames(5, 1.0);
      Overlay()->Close();
    } else {
      Answer();
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(AdsManager::Reward.empty() && AdsManager::AdsFailed.empty() &&
                AdsManager::OnAdsClosed.empty());
    EXPECT_FALSE(ads->rewardedInProgress());
  }
}

TEST_F(StaleHandlersTest, AWindowAskedToGoInTheSameFrameIsNotCalledEither) {
  Window* w = MakeWindow("going");
  ASSERT_TRUE(w->Request());
  UntilShown();
  Frames(4, 1.0);
  // Removed in the frame in which the reward comes: still alive until the frame ends.
  world.Destroy(&w->object());
  EXPECT_TRUE(w->removalPending());
  Overlay()->Close();  // too early: ignored, the countdown still runs
  world.Frame(1.0);
  EXPECT_TRUE(heard.empty());
}

TEST_F(StaleHandlersTest, AskingAgainFromInsideTheClosedHandlerStartsAFreshRequest) {
  Window* w = MakeWindow("again");
  int asked = 0;
  // A closed handler that asks once more, as a window offering "try again" would.
  AdsManager::OnAdsClosed.Add(w, "retry", [&] {
    if (asked++ == 0) w->Request();
  });
  ASSERT_TRUE(w->Request());
  LeaveEarly();
  EXPECT_EQ(heard, Strings{"again:closed"});
  EXPECT_TRUE(ads->rewardedInProgress()) << "the second request runs";
  EXPECT_FALSE(AdsManager::Reward.empty()) << "its handlers were not retired with the first";
  WatchToTheEnd();
  EXPECT_EQ(heard, (Strings{"again:closed", "again:reward", "again:closed"}));
}

}  // namespace
}  // namespace ads_test
