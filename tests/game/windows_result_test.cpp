// The result window: star reveal, stored stars, labels, coins banked and doubled, buttons.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "tests/game/windows_test_env.h"

namespace windows_test {
namespace {

// Drives the result window through whole attempts: a test starts a level with the bird at height
// 1, ends the attempt through EndAttempt, then lets real time run or presses buttons and reads
// back what the window shows, stores and banks. Starting the level comes first, because StartLevel
// fetches the controller and window pointers that the helpers use. The low start height is what
// keeps the continue offer away, so a loss leads straight to the result. The profile, audio and ad
// managers are made once per test and are shared by all levels started in it.
class ResultWindowTest : public WindowsTest {
 protected:
  /// Ends the attempt as a loss (or, with 3 stars, as a win) low enough that no continue is
  /// offered, so the result window opens.
  void EndAttempt(int stars, int points) {
    // Both values go in before the attempt ends, because the window reads them as it opens: the
    // points are banked at that moment.
    gc->starsCount = stars;
    gc->points = points;
    if (stars == 3)
      gc->SetStarsCount(3);
    else
      gc->GameOver(false);
    // A fatal failure here leaves only this helper, and the calling test carries on after it.
    ASSERT_TRUE(result->object().activeInHierarchy());
  }
  // Counts only stars that are active together with all their parents, so a closed window gives 0.
  int StarsShown() const {
    int n = 0;
    for (const auto& s : result->stars) n += Active(s) ? 1 : 0;
    return n;
  }
};

// Samples the window just before each half-second step and once after the last one. The first star
// is there at once and the others follow at 0.5 and 1 s. The buttons come half a second after the
// last star: with 2 stars they are absent at 0.95 s and present at 1.45 s, and with none they show
// immediately.
TEST_F(ResultWindowTest, RevealsStarsHalfASecondApartInRealTimeThenTheButtons) {
  struct Case {
    int stars;
    bool winSound;
    // Stars shown and whether OK / replay are shown, at 0, 0.45, 0.95, 1.45 and 1.55 s.
    std::vector<int> shown;
    std::vector<bool> ok;
    // A win offers no replay at any time; otherwise the replay button appears together with OK.
    bool replay;
  };
  const Case cases[] = {
      {3, true, {1, 1, 2, 3, 3}, {false, false, false, false, true}, false},
      {2, false, {1, 1, 2, 2, 2}, {false, false, false, true, true}, true},
      {1, false, {1, 1, 1, 1, 1}, {false, false, true, true, true}, true},
      {0, false, {0, 0, 0, 0, 0}, {true, true, true, true, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stars " + std::to_string(c.stars));
    StartLevel("Level4", 1);
    EndAttempt(c.stars, 10);
    EXPECT_EQ(world.time().timeScale, 0) << "the window counts real time, game time is stopped";
    EXPECT_EQ(audio->winAS->isPlaying(), c.winSound);
    EXPECT_EQ(audio->finishAS->isPlaying(), !c.winSound);
    const double at[] = {0, 0.45, 0.95, 1.45, 1.55};
    double now = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      // The times in the table count from the opening, so only the difference is run: 0.45 s, then
      // 0.5 s to reach 0.95 s.
      Run(at[k] - now);
      now = at[k];
      SCOPED_TRACE("at " + std::to_string(at[k]) + " s");
      EXPECT_EQ(StarsShown(), c.shown[k]);
      EXPECT_EQ(Active(result->okBtnGO), c.ok[k]);
      EXPECT_EQ(Active(result->restartBtnGO), c.ok[k] && c.replay);
    }
    // The audio manager outlives the level, so a sound still playing would upset the next case's
    // check of which one was started.
    audio->winAS->Stop();
    audio->finishAS->Stop();
  }
}

TEST_F(ResultWindowTest, StoresTheLevelsStarsOnlyWhenTheyAreBetter) {
  struct Case {
    int stored, attempt, expected;
    bool saved;
  };
  // Equal stars must not cause a save either. With 3 stored and 3 earned the list itself would
  // look the same after a save, so only the marker set below can reveal one.
  const Case cases[] = {
      {2, 1, 2, false}, {1, 3, 3, true}, {0, 2, 2, true}, {3, 3, 3, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", attempt " + std::to_string(c.attempt));
    // Level7 is at index 6: the list counts from 0, the scene names from 1.
    data->GetLevels()[6].starsCount = c.stored;
    data->SaveLevels();
    // Changed in memory only: this reaches the store exactly when the window saves the list.
    data->GetLevels()[30].starsCount = 1;
    const std::string before = StoredLevels();
    StartLevel("Level7", 1);
    EndAttempt(c.attempt, 0);
    EXPECT_EQ(data->GetLevels()[6].starsCount, c.expected);
    EXPECT_EQ(StoredLevels() != before, c.saved);
    // Taken back so that the next case's own save does not store the marker, which would leave
    // nothing for the comparison to detect.
    data->GetLevels()[30].starsCount = 0;
  }
}

TEST_F(ResultWindowTest, BeachTouchesNoLevelRecordButStillBanksTheCoins) {
  data->coins = 5;
  data->SaveLevels();
  data->GetLevels()[30].starsCount = 1;  // in memory only, as above
  const std::string before = StoredLevels();
  StartLevel("Beach", 1);
  EXPECT_EQ(gc->levelNumber, 0);
  EndAttempt(2, 40);
  Run(1.5);
  // Stops short of index 30, which holds the marker.
  for (int n = 0; n < 30; ++n) EXPECT_EQ(data->GetLevels()[n].starsCount, 0) << "level " << n + 1;
  EXPECT_EQ(StoredLevels(), before);
  EXPECT_EQ(data->coins, 45);
  EXPECT_TRUE(Active(result->restartBtnGO));
}

TEST_F(ResultWindowTest, ShowsTheRecordTheCoinsAndTheNewRecordMark) {
  data->heightRecord = 12;
  StartLevel("Level2", 1);
  // Set after StartLevel, since every level start brings a new controller.
  gc->isNewRecord = true;
  data->heightRecord = 140;  // raised by the HUD during the attempt
  EndAttempt(1, 57);
  EXPECT_EQ(TextOf(result->recordLabel), "140km");
  EXPECT_EQ(TextOf(result->coinsLabel), "57");
  EXPECT_TRUE(Active(result->NewRecordLabel));
  // The mark hangs on the row's corner, clear of the record's digits, three of them too.
  const auto& layout = world.EnsureSubsystem<eng::UiSystem>();
  const auto mark = layout.ScreenRectOf(*result->NewRecordLabel);
  ASSERT_TRUE(mark.has_value());
  for (const char* shown : {"140km", "309km", "999km"}) {
    eng::Text* label = result->recordLabel.get();
    label->text = shown;
    const std::optional<eng::UiFrame> frame = eng::UiLayout::FrameOf(label->object());
    ASSERT_TRUE(frame.has_value());
    // Measures the text as drawn rather than its frame, as the two can differ in size.
    const eng::Vec2 size = label->DrawnSize(shown, *frame);
    // Drawn from the left edge, centred up and down.
    const eng::Vec2 lo(frame->min.x, (frame->min.y + frame->max.y - size.y) / 2);
    // Centring puts half the spare height below the text: in a frame from 0 to 100, text 40 high
    // starts at 30 and ends at 70. The quad is then bounded on screen, the space in which the mark
    // was measured.
    const eng::Quad q = frame->ScreenQuad(lo, lo + size);
    const eng::ScreenRect digits = eng::ScreenRect::Bounding(q.begin(), q.end());
    EXPECT_TRUE(digits.Intersect(*mark).empty())
        << shown << " ends at x " << digits.max.x << ", the mark starts at x " << mark->min.x;
  }
}

TEST_F(ResultWindowTest, AnAttemptWithoutCoinsOffersNoDoubling) {
  StartLevel("Level2", 1);
  EndAttempt(1, 0);
  Run(2);  // the stars and the buttons are revealed
  EXPECT_FALSE(Active(result->adsBtnGO)) << "nothing to double";
  EXPECT_TRUE(Active(result->okBtnGO));
  // The counterpart with 5 coins shows that the missing button above was due to the empty attempt
  // and not to the wait being too short.
  StartLevel("Level2", 1);
  EndAttempt(1, 5);
  Run(2);
  EXPECT_TRUE(Active(result->adsBtnGO));
}

TEST_F(ResultWindowTest, WithoutANewRecordTheMarkStaysHidden) {
  StartLevel("Level2", 1);
  EndAttempt(1, 3);
  EXPECT_FALSE(Active(result->NewRecordLabel));
}

TEST_F(ResultWindowTest, PressesOnTheWindowNoLongerReachTheBirdUntilItCloses) {
  StartLevel("Level2", 1);
  auto* box = bc->object().GetComponent<eng::BoxCollider2D>();
  ASSERT_TRUE(box->enabled());
  EndAttempt(0, 0);
  EXPECT_FALSE(box->enabled());
  // Closing the window is enough to give the press area back; no new level is needed.
  result->object().SetActive(false);
  EXPECT_TRUE(box->enabled());
}

TEST_F(ResultWindowTest, DoubledCoinsAfterTheAdvertisementPaysHideTheButton) {
  data->coins = 100;
  StartLevel("Level2", 1);
  EndAttempt(1, 57);
  EXPECT_EQ(data->coins, 157) << "the attempt's points are banked as the window opens";
  Click("GameplayUI/FinalWindow/Panel/Buttons/Double");
  // Set by the press itself, before the advertisement has paid anything.
  EXPECT_TRUE(result->isAdded);
  EXPECT_EQ(eng::AudioListener::Volume(), 0) << "silenced while the advertisement runs";
  WatchToEnd();
  // The 57 points are added a second time: 157 + 57 = 214. The label shows the attempt's own
  // total, 2 * 57 = 114, and not the balance.
  EXPECT_EQ(data->coins, 214);
  EXPECT_EQ(TextOf(result->coinsLabel), "114");
  EXPECT_FALSE(Active(result->adsBtnGO));
  EXPECT_EQ(eng::AudioListener::Volume(), 1);
}

TEST_F(ResultWindowTest, DoubledCoinsAskOnceWhateverTheFirstOutcome) {
  enum class Outcome { Skipped, Failed, Paid };
  for (Outcome outcome : {Outcome::Skipped, Outcome::Failed, Outcome::Paid}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    Ads(outcome == Outcome::Failed ? skybird::platform::HouseAdsSettings::Fill::Never
                                   : skybird::platform::HouseAdsSettings::Fill::Always);
    data->coins = 0;
    // A new level for each outcome brings a new window, one that has not asked for an
    // advertisement yet.
    StartLevel("Level2", 1);
    EndAttempt(1, 57);
    result->OnX2Button();
    if (outcome == Outcome::Skipped) SkipAd();
    if (outcome == Outcome::Failed) LetLoadFail();
    if (outcome == Outcome::Paid) WatchToEnd();
    // The 57 points banked at the opening stay whatever happens; only a paid advertisement adds
    // another 57.
    const int paid = outcome == Outcome::Paid ? 114 : 57;
    EXPECT_EQ(data->coins, paid);
    EXPECT_EQ(TextOf(result->coinsLabel), std::to_string(paid));
    EXPECT_EQ(Active(result->adsBtnGO), outcome != Outcome::Paid);
    EXPECT_EQ(eng::AudioListener::Volume(), 1);

    // After a skipped or failed advertisement the button is still visible, so hiding it is not
    // what prevents a second request.
    result->OnX2Button();
    EXPECT_EQ(ads->rewardedState(), skybird::AdsManager::RewardedState::None) << "no second ask";
    // Leaves time for a late payment to show up, which would raise the coins above the expected
    // sum.
    Run(0.5);
    EXPECT_EQ(data->coins, paid);
  }
  Ads(skybird::platform::HouseAdsSettings::Fill::Always);
}

TEST_F(ResultWindowTest, ButtonsLeaveForTheMenuOrReplayTheLevel) {
  StartLevel("Level5", 1);
  EndAttempt(0, 0);
  Click("GameplayUI/FinalWindow/Panel/Buttons/Again");
  EXPECT_EQ(world.activeSceneName(), "Level5");
  // The replay replaced the level, so the controller is fetched again instead of using gc, which
  // was set for the old one. The scene name alone would be the same without a reload.
  const skybird::GameController* fresh = skybird::GameController::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->isGameOvered) << "the level started anew";
  StartLevel("Level5", 1);
  EndAttempt(0, 0);
  Click("GameplayUI/FinalWindow/Panel/Buttons/Home");
  EXPECT_EQ(world.activeSceneName(), "Menu");
}

}  // namespace
}  // namespace windows_test
