// What the result window tells a new player: how the attempt ended, its own height, the next
// level after a win; and that no button of a window lands where the one before had its buttons.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/device/system_language.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layout.h"
#include "tests/game/windows_test_env.h"

namespace windows_test {
namespace {

using skybird::AttemptEnd;

class FirstPlayWindowsTest : public WindowsTest {
 protected:
  /// Only the scenes in `levels` (and the menu) exist from here on.
  void OnlyLevels(std::set<std::string> levels) {
    levels.insert("Menu");
    onlyScenes = std::move(levels);
  }

  /// Names of the result window's end lines that are shown.
  std::vector<std::string> ShownEndLines() const {
    std::vector<std::string> out;
    for (const auto& line : result->endLines)
      if (Active(line)) out.push_back(line->name());
    return out;
  }

  /// The screen rectangles of the buttons of `window` that are shown.
  std::vector<eng::ScreenRect> ShownButtons(eng::Object& window) {
    std::vector<eng::Button*> buttons;
    window.GetComponentsInChildren(buttons);
    std::vector<eng::ScreenRect> out;
    for (eng::Button* b : buttons)
      if (b->object().activeInHierarchy())
        if (auto frame = eng::UiLayout::FrameOf(b->object())) out.push_back(frame->ScreenBounds());
    return out;
  }
};

TEST_F(FirstPlayWindowsTest, TheResultSaysHowTheAttemptEnded) {
  struct Case {
    const char* what;
    int shots;
    int inCap;
    // 0 falls below -15, 1 touches the ground, 2 touches a hazard, 3 takes the third star.
    int end;
    AttemptEnd cause;
    const char* line;
  };
  const Case cases[] = {
      {"falls with shots left", 5, 0, 0, AttemptEnd::Ground, "Ground"},
      {"falls with no shot left", 0, 0, 0, AttemptEnd::Ammunition, "Ammunition"},
      {"falls dry in fire mode", 0, 1, 0, AttemptEnd::Ground, "Ground"},
      {"touches the ground with shots", 5, 0, 1, AttemptEnd::Ground, "Ground"},
      {"touches the ground dry", 0, 0, 1, AttemptEnd::Ammunition, "Ammunition"},
      {"touches a hazard dry", 0, 0, 2, AttemptEnd::Hazard, "Hazard"},
      {"touches a hazard", 5, 0, 2, AttemptEnd::Hazard, "Hazard"},
      {"wins", 0, 0, 3, AttemptEnd::Won, "Won"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartLevel("Level1", 1);
    gc->HPValue = 1;
    gc->IsHelpedAds = true;  // no free shots offer in the way
    gc->shotsCount = c.shots;
    bc->inCap = c.inCap;
    eng::Object* thing = world.CreateObject(c.end == 1 ? "Ground0" : "Storm");
    thing->setTag(c.end == 1 ? "ground" : "Hazard");
    auto* collider = thing->AddComponent<eng::BoxCollider2D>();
    switch (c.end) {
      case 0:
        gc->bird->transform().setPosition({0, -16, 0});
        Run(0.2);
        break;
      case 1:
      case 2:
        gc->bird->OnTriggerEnter(*collider);
        break;
      default:
        gc->SetStarsCount(3);
    }
    ASSERT_TRUE(Active(ui->FinalWindow)) << "no continue offer low down: the result opens";
    EXPECT_EQ(gc->endCause, static_cast<int>(c.cause));
    EXPECT_EQ(ShownEndLines(), std::vector<std::string>{c.line});
  }
}

TEST_F(FirstPlayWindowsTest, ADeclinedContinueKeepsTheCauseOfTheLoss) {
  StartLevel("Level1", 12);
  gc->HPValue = 1;
  eng::Object* storm = world.CreateObject("Storm");
  storm->setTag("Hazard");
  gc->bird->OnTriggerEnter(*storm->AddComponent<eng::BoxCollider2D>());
  ASSERT_TRUE(offer->object().activeInHierarchy());
  Run(3.2);  // the offer runs out
  ASSERT_TRUE(Active(ui->FinalWindow));
  EXPECT_EQ(ShownEndLines(), std::vector<std::string>{"Hazard"});
}

TEST_F(FirstPlayWindowsTest, TheResultShowsThisAttemptsOwnHeightBesideTheRecord) {
  struct Case {
    int attemptHeight;
    float birdY;
    const char* shown;
  };
  // The highest height the scale saw (the one the record was taken from, even when the bird
  // has risen since the scale's last step), or where the bird is when the scale never stepped.
  const Case cases[] = {
      {40, 1, "40km"}, {29, 80, "29km"}, {0, 100, "38km"}, {12, -12, "12km"}, {0, -12, "1km"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    StartLevel("Level1", c.birdY);
    data->heightRecord = 90;
    gc->attemptHeight = c.attemptHeight;
    gc->GameOver(true);
    EXPECT_EQ(TextOf(result->heightLabel), c.shown);
    EXPECT_EQ(TextOf(result->recordLabel), "90km");
  }
}

TEST_F(FirstPlayWindowsTest, AWinOffersTheNextLevelOnlyWhenItExists) {
  struct Case {
    const char* scene;
    std::set<std::string> levels;
    int stars;
    bool next;
  };
  const Case cases[] = {
      {"Level1", {"Level1", "Level2"}, 3, true},
      {"Level2", {"Level1", "Level2"}, 3, false},  // no Level3 yet
      {"Level1", {"Level1", "Level2"}, 2, false},  // a loss
      {"Beach", {"Beach", "Level1"}, 3, false},    // no campaign number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " with " + std::to_string(c.stars) + " stars");
    onlyScenes.clear();
    StartLevel(c.scene, 1);
    OnlyLevels(c.levels);
    gc->starsCount = c.stars;
    if (c.stars == 3)
      gc->SetStarsCount(3);
    else
      gc->GameOver(false);
    EXPECT_FALSE(Active(result->nextBtnGO)) << "shown with the other buttons, after the stars";
    Run(1.6);
    EXPECT_TRUE(Active(result->okBtnGO));
    EXPECT_EQ(Active(result->nextBtnGO), c.next);
    // Shown or not, the row stays centred on the panel.
    std::vector<eng::ScreenRect> row =
        ShownButtons(*world.FindByPath("GameplayUI/FinalWindow/Panel/Buttons"));
    ASSERT_FALSE(row.empty());
    float left = row.front().min.x, right = row.front().max.x;
    for (const auto& r : row) left = std::min(left, r.min.x), right = std::max(right, r.max.x);
    const auto panel = eng::UiLayout::FrameOf(*world.FindByPath("GameplayUI/FinalWindow/Panel"));
    ASSERT_TRUE(panel);
    EXPECT_NEAR((left + right) / 2, panel->ScreenBounds().center().x, 1.0f);
  }
  onlyScenes.clear();
  StartLevel("Level1", 1);
  OnlyLevels({"Level1", "Level2", "Level3"});
  gc->SetStarsCount(3);
  Run(1.6);
  Click("GameplayUI/FinalWindow/Panel/Buttons/Next");
  EXPECT_EQ(world.activeSceneName(), "Level2");
}

TEST_F(FirstPlayWindowsTest, NoResultButtonSitsWhereTheContinueOffersButtonsWere) {
  struct Case {
    int coins;
    int stars;
  };
  // With and without the coin button (the advertisement button alone sits in the middle); the
  // result with the replay button and with the next-level button.
  const Case cases[] = {{0, 0}, {5000, 0}, {0, 2}, {5000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("coins " + std::to_string(c.coins) + ", stars " + std::to_string(c.stars));
    StartLevel("Level1", 12);
    data->coins = c.coins;
    gc->starsCount = c.stars;
    gc->GameOver(false);
    ASSERT_TRUE(offer->object().activeInHierarchy());
    world.Frame(kDt);  // the row lays out its shown buttons
    const std::vector<eng::ScreenRect> before = ShownButtons(offer->object());
    ASSERT_EQ(before.size(), c.coins > 0 ? 2u : 1u);
    // The free shots offer's button, in view, is a button the result window replaces too.
    freeShots->Init();
    Run(0.5);
    std::vector<eng::ScreenRect> olds = before;
    const auto freeButton = eng::UiLayout::FrameOf(freeShots->button->object());
    ASSERT_TRUE(freeButton);
    olds.push_back(freeButton->ScreenBounds());
    offer->Loose();
    Run(1.6);
    const std::vector<eng::ScreenRect> after = ShownButtons(result->object());
    ASSERT_GE(after.size(), 2u);
    for (const auto& now : after)
      for (const auto& old : olds)
        EXPECT_TRUE(now.Intersect(old).empty())
            << "a result button at (" << now.min.x << ", " << now.min.y << ")-(" << now.max.x
            << ", " << now.max.y << ") where a button was at (" << old.min.x << ", " << old.min.y
            << ")-(" << old.max.x << ", " << old.max.y << ")";
  }
}

TEST_F(FirstPlayWindowsTest, ATapMeantForTheBirdBuysNoContinue) {
  StartLevel("Level1", 12);
  data->coins = 5000;
  gc->GameOver(false);
  ASSERT_TRUE(offer->object().activeInHierarchy());
  // The player is still tapping when the bird is lost: the offer's buttons wait a moment.
  Click("GameplayUI/ContinueWindow/Panel/Buttons/ForMoney");
  EXPECT_EQ(data->coins, 5000);
  EXPECT_TRUE(offer->object().activeInHierarchy());
  Run(0.4);
  Click("GameplayUI/ContinueWindow/Panel/Buttons/ForMoney");
  EXPECT_EQ(data->coins, 5000 - 600);
  EXPECT_FALSE(offer->object().activeInHierarchy()) << "continued";
}

TEST_F(FirstPlayWindowsTest, AWindowOpenedMidFrameIsInThePlayersLanguageAtOnce) {
  eng::SystemLanguage::SetOverride("de_DE.UTF-8");
  StartLevel("Level1", 12);
  data->coins = 5000;
  gc->GameOver(false);  // as a contact would, between two frames' start hooks
  EXPECT_EQ(TextOf(world.FindByPath("GameplayUI/ContinueWindow/Panel/Title/Label")
                       ->GetComponent<eng::Text>()),
            "WEITER?");
  EXPECT_EQ(TextOf(offer->priceTxt), "für 600");
  offer->Loose();
  EXPECT_EQ(
      TextOf(
          world.FindByPath("GameplayUI/FinalWindow/Panel/End/Ground")->GetComponent<eng::Text>()),
      "Du bist auf den Boden gefallen.");
  EXPECT_EQ(TextOf(world.FindByPath("GameplayUI/FinalWindow/Panel/Heights/Best/Caption")
                       ->GetComponent<eng::Text>()),
            "REKORD");
  eng::SystemLanguage::ClearOverride();
}

}  // namespace
}  // namespace windows_test
