// The shown advertisement on screen: takes every press, survives scene loads, counts real time.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "tests/game/ads_test_support.h"

namespace ads_test {
namespace {

using Strings = std::vector<std::string>;

// Checks how a shown advertisement behaves towards the rest of the game: presses, scene loads,
// stopped game time, background time and removal by other code. The usual path is that a Window
// asks, UntilShown delivers the load answer and brings the overlay up, and one-second frames then
// walk through the five-second countdown. Results are read from the overlay's own parts and from
// `heard`, which the Window's handlers fill. Part() dereferences what it finds, so it may be used
// only while the overlay exists.
class OverlayTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Boot();
  }

  /// A full-screen button of the game under any advertisement; counts its clicks.
  eng::Button* GameButton() {
    // Sorting order 50 puts this canvas below the overlay's 1000, so a press at a shared point
    // belongs to the advertisement.
    eng::Object* canvas = world.CreateObject("HUD");
    canvas->AddComponent<eng::Canvas>()->sortingOrder = 50;
    eng::Object* o = world.CreateObject("Pause", canvas);
    auto* rect = o->AddComponent<eng::UiRect>();
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so the
    // press at {20, 20} would reach it too if nothing lay above.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    o->AddComponent<eng::Image>();
    auto* button = o->AddComponent<eng::Button>();
    button->clicked.Add(button, "count", [this] { ++gameClicks; });
    return button;
  }

  std::string Countdown() {
    eng::Text* label = Part("Countdown").GetComponent<eng::Text>();
    return label ? label->text : "";
  }

  int gameClicks = 0;
};

TEST_F(OverlayTest, TheFaderAndTheAdvertisementTakeEveryPressMeantForTheGame) {
  eng::Button* pause = GameButton();
  Tap(pause->object());
  ASSERT_EQ(gameClicks, 1) << "the game's button works on its own";

  Window* w = MakeWindow();
  w->Ask();
  Tap(pause->object());
  EXPECT_EQ(gameClicks, 1) << "the fader covers the screen while loading";
  UntilShown();
  Tap(pause->object());
  ui().PointerDown({20, 20});
  ui().PointerUp({20, 20});
  EXPECT_EQ(gameClicks, 1) << "the advertisement covers the screen";
  EXPECT_EQ(Overlay()->object().GetComponent<eng::Canvas>()->sortingOrder, 1000);

  // Close becomes active only when the five-second countdown has ended.
  Frames(5, 1.0);
  Tap(Part("Close"));
  world.Frame(kDt);  // the overlay goes at the end of the frame
  Tap(pause->object());
  EXPECT_EQ(gameClicks, 2) << "free again once closed";
}

TEST_F(OverlayTest, ItSurvivesASceneLoadAndKeepsCountingOnRealTimeWhileThePlayerIsPaused) {
  Window* w = MakeWindow();
  ASSERT_TRUE(w->Request());
  UntilShown();
  // With game time stopped, only real frame time can move the countdown: 5 - 2 = 3 seconds left.
  world.time().timeScale = 0;
  Frames(2, 1.0);
  EXPECT_EQ(Countdown(), "Reward in 3 seconds");

  // A scene load under the advertisement (here also taking the asking window away).
  world.LoadScene("Menu");
  world.Frame(1.0);
  ASSERT_EQ(scenes.builds("Menu"), 1);
  ASSERT_TRUE(Overlay()) << "kept across the load";
  EXPECT_EQ(Countdown(), "Reward in 2 seconds");
  Frames(1, 1.0);
  EXPECT_EQ(Countdown(), "Reward in 1 second");
  Frames(1, 1.0);
  EXPECT_TRUE(Overlay()->paid());
  EXPECT_TRUE(Part("Close").activeSelf());
  EXPECT_TRUE(heard.empty()) << "the window went with the old scene";
  Tap(Part("Close"));
  // The request must end even with no handler left to call, or later requests would be refused.
  EXPECT_FALSE(ads->rewardedInProgress());
}

TEST_F(OverlayTest, TimeInTheBackgroundIsNotWatchingTime) {
  Window* w = MakeWindow();
  w->Ask();
  UntilShown();
  Frames(2, 1.0);
  world.SendAppBackground(true);
  Frames(3, 1.0);
  world.SendAppBackground(false);
  world.Frame(60.0);  // the first frame back holds the time away
  EXPECT_TRUE(heard.empty());
  // Of the 2 + 3 + 60 seconds only the first 2 count, so 3 remain; the 60-second frame alone would
  // have ended the countdown.
  EXPECT_EQ(Countdown(), "Reward in 3 seconds");
  Frames(2, 1.0);
  EXPECT_EQ(Countdown(), "Reward in 1 second");
  Frames(1, 1.0);
  EXPECT_EQ(Countdown(), "Reward earned! Thanks for watching.");
  Overlay()->Close();
  EXPECT_EQ(heard, (Strings{"reward", "closed"}));
}

TEST_F(OverlayTest, AnOverlayRemovedFromOutsideStillEndsTheRequestUnpaid) {
  Window* w = MakeWindow();
  w->Ask();
  UntilShown();
  Frames(2, 1.0);
  // Only 2 of 5 seconds were watched, so nothing is owed. Destroyed objects live until the frame
  // ends, so frames must run before the handlers are checked.
  world.Destroy(&Overlay()->object());
  Frames(2);
  EXPECT_EQ(heard, Strings{"closed"});
  EXPECT_FALSE(ads->rewardedInProgress()) << "the next request is not refused";
}

TEST_F(OverlayTest, AnOverlayRemovedAfterItsRewardWasEarnedPaysOnceAsItCloses) {
  Window* w = MakeWindow();
  w->Ask();
  UntilShown();
  // Six seconds outlast the countdown, so the reward is earned but held back. The removal has to
  // count as the close, or the player would lose it.
  Frames(6, 1.0);
  EXPECT_TRUE(heard.empty()) << "earned, paid only on the close";
  world.Destroy(&Overlay()->object());
  Frames(2);
  EXPECT_EQ(heard, (Strings{"reward", "closed"}));
}

TEST_F(OverlayTest, WithoutAnOverlayTemplateTheAdvertisementClosesUnpaid) {
  // The load itself still succeeds, so the window hears "closed" and not "failed", which is kept
  // for loads that fail.
  HouseAds::Get().SetOverlayTemplate(nullptr);
  Window* w = MakeWindow();
  w->Ask();
  UntilShown();
  Frames(1);
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(heard, Strings{"closed"}) << "the asking window is not left waiting";
  EXPECT_FALSE(ads->rewardedInProgress());
}

}  // namespace
}  // namespace ads_test
