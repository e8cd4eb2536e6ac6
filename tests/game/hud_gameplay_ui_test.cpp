// The level HUD on its real template: what the game controller pushes into it (ammunition bar
// and count with its pulse, points, stars, hit points) and the pause window's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/blocker.h"
#include "engine/ui/ui_system.h"
#include "game/play/gameplay_ui.h"
#include "game/play/text_shadow.h"
#include "game/windows/continue_window.h"
#include "game/windows/free_for_ads.h"
#include "game/world/tween_scale.h"
#include "tests/game/hud_test_env.h"

namespace skybird {
namespace {

class GameplayUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = env.MakeCamera();
    gc = env.MakeController(env.MakeBird(), /*withHud=*/true);
    ui = GameplayUI::Instance();
    ASSERT_NE(ui, nullptr);
    env.Frames(1);
  }
  // A private field as content and dumps see it: the object it names.
  eng::Object* Named(const std::string& field, int index = -1) {
    eng::Json v = ui->type()->field(field)->get(*ui);
    // A single reference is a path string and a list is an array of them, so the index picks the
    // entry; a field that holds no path gives null.
    if (index >= 0) v = v.at(index);
    return v.is_string() ? env.world.FindByPath(v.get<std::string>()) : nullptr;
  }
  std::vector<bool> Shown(const std::string& field) {
    std::vector<bool> out;
    const eng::Json list = ui->type()->field(field)->get(*ui);
    for (std::size_t i = 0; i < list.size(); ++i)
      out.push_back(Named(field, static_cast<int>(i))->activeSelf());
    return out;
  }
  eng::Text* Label(const std::string& field) { return Named(field)->GetComponent<eng::Text>(); }
  // A real click: press and release at the centre of the object's rectangle.
  void Click(eng::Object& o) {
    auto& system = env.world.EnsureSubsystem<eng::UiSystem>();
    const auto rect = system.ScreenRectOf(o);
    // A failed assertion here leaves only Click; the calling test goes on. The frame at the end
    // lets the button's work take effect.
    ASSERT_TRUE(rect) << o.path();
    ASSERT_TRUE(system.PointerDown(rect->center())) << o.path() << " takes no press";
    system.PointerUp(rect->center());
    env.Frames(1);
  }
  // An object of the HUD by its path from the HUD's root.
  eng::Object& Find(const std::string& path) {
    eng::Object* o = env.world.FindByPath(ui->object().path() + "/" + path);
    // Falls back to the HUD's root so that a reference can still be returned; the failure is
    // already on record.
    if (!o) ADD_FAILURE() << "no " << path;
    return o ? *o : ui->object();
  }

  hud_test::Env env;
  eng::Camera* camera = nullptr;
  GameController* gc = nullptr;
  GameplayUI* ui = nullptr;
};

TEST_F(GameplayUiTest, TemplateHoldsTheWindowsClosedAndDrawsThroughTheLevelCamera) {
  for (const char* field : {"stars", "hps", "tweenScaleShotsCount", "shotsCountLabel", "shotsBar",
                            "pointsLabel", "canvas"})
    EXPECT_FALSE(ui->type()->field(field)->get(*ui).is_null()) << field;
  ASSERT_TRUE(ui->FinalWindow && ui->ContinueWindow && ui->AdsWindow && ui->pauseWind &&
              ui->damageImg);
  EXPECT_FALSE(ui->FinalWindow->activeSelf());
  EXPECT_FALSE(ui->ContinueWindow->object().activeSelf());
  EXPECT_FALSE(ui->pauseWind->activeSelf());
  EXPECT_TRUE(ui->AdsWindow->object().activeInHierarchy()) << "its routines run on it";
  EXPECT_EQ(ui->damageImg->color.a, 0);
  EXPECT_EQ(ui->object().GetComponent<eng::Canvas>()->renderCamera.get(), camera);
  EXPECT_EQ(Shown("stars").size(), 3u);
  EXPECT_GE(Shown("hps").size(), 3u) << "covers the most hit points a bird can reach";
}

TEST_F(GameplayUiTest, StarIconUpToTheCountIsShown) {
  struct Case {
    int count;
    std::vector<bool> shown;
  };
  // 7 and -1 lie outside the three icons and must act like 3 and 0. Since -1 follows 7, the setter
  // also has to hide icons that are on.
  for (const Case& c : {Case{0, {false, false, false}}, Case{1, {true, false, false}},
                        Case{2, {true, true, false}}, Case{3, {true, true, true}},
                        Case{7, {true, true, true}}, Case{-1, {false, false, false}}}) {
    ui->SetStarsCount(c.count);
    EXPECT_EQ(Shown("stars"), c.shown) << c.count;
  }
}

TEST_F(GameplayUiTest, HitPointIconUpToTheHitPointsIsShown) {
  // Taken from the template, so the last value, icons + 4, is past the end whatever their number.
  // With 2, icons 0 and 1 are on and the rest off.
  const std::size_t icons = Shown("hps").size();
  for (int hp : {0, 1, 2, static_cast<int>(icons), static_cast<int>(icons) + 4}) {
    ui->SetHPValue(hp);
    const std::vector<bool> shown = Shown("hps");
    for (std::size_t i = 0; i < icons; ++i)
      EXPECT_EQ(shown[i], static_cast<int>(i) < hp) << hp << " icon " << i;
  }
}

TEST_F(GameplayUiTest, ControllerPushesFillTheBarAndWriteTheCountAndPoints) {
  // The bird of the catalogue starts with 20 of 40 shots.
  eng::Image* bar = Named("shotsBar")->GetComponent<eng::Image>();
  ASSERT_EQ(bar->type, eng::ImageType::FilledHorizontal) << "the bar fills from the left";
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
  EXPECT_EQ(Label("shotsCountLabel")->text, "20");
  // The controller passes the change on to both bar and label: 20 - 5 = 15, and 15 / 40 = 0.375 of
  // the bar.
  gc->AddBullets(-5, {}, false);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 15.0f / 40);
  EXPECT_EQ(Label("shotsCountLabel")->text, "15");
  ui->SetShots(0);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0);

  // A negative total is written as it is, not held at zero.
  for (int points : {0, 125, -3}) {
    ui->SetPoints(points);
    EXPECT_EQ(Label("pointsLabel")->text, std::to_string(points));
  }
}

TEST_F(GameplayUiTest, EveryCountRestartsThePulseAlsoForTheSameNumber) {
  auto* pulse = Named("tweenScaleShotsCount")->GetComponent<TweenScale>();
  ASSERT_NE(pulse, nullptr);
  // With equal ends the scale checks below could not tell a restarted pulse from one that never
  // ran.
  ASSERT_NE(pulse->from, pulse->to);
  const eng::Transform& t = pulse->transform();
  // The first round leaves the scale above from, so in the second round the same 9 must put it
  // back at once, before any frame. A setter that skipped unchanged numbers would fail here.
  for (int round = 0; round < 2; ++round) {
    ui->SetShotsCount(9);
    EXPECT_EQ(t.localScale(), pulse->from) << "round " << round;
    EXPECT_EQ(Label("shotsCountLabel")->text, "9");
    env.Run(0.2);
    EXPECT_GT(t.localScale().x, pulse->from.x) << "round " << round << ": pulsing";
  }
}

// The count's pulse waits in game time: the pause holds it where it was.
TEST_F(GameplayUiTest, ThePulseOfTheCountStandsStillWhileThePauseHoldsTime) {
  auto* pulse = Named("tweenScaleShotsCount")->GetComponent<TweenScale>();
  ASSERT_NE(pulse, nullptr);
  const eng::Transform& t = pulse->transform();
  gc->AddBullets(-1, {}, false);  // a shot
  // One and a half timesteps take the pulse past its first change of scale but not to its end.
  env.Run(pulse->timestep() * 1.5);
  ASSERT_NE(t.localScale(), pulse->from) << "pulsing";

  Click(Find("PauseButton"));
  ASSERT_EQ(env.world.time().timeScale, 0);
  const eng::Vec3 held = t.localScale();
  // Up and back at 1 / step changes each way, with two timesteps to spare: a step of 0.1 would
  // give 22 timesteps. Had the pause not held it, the pulse would be back at from by then.
  const double wholePulse = pulse->timestep() * (2 / pulse->step() + 2);
  env.Run(wholePulse);
  EXPECT_EQ(t.localScale(), held) << "the pulse went on in the pause";

  Click(Find("PauseWindow/Panel/Resume"));
  env.Run(wholePulse);
  EXPECT_EQ(t.localScale(), pulse->from) << "resumed, it runs out";
}

TEST_F(GameplayUiTest, PauseWindowStopsTimeResumesAndLeavesForTheMenu) {
  Click(Find("PauseButton"));
  EXPECT_TRUE(ui->pauseWind->activeInHierarchy());
  EXPECT_TRUE(gc->isGamePaused);
  EXPECT_EQ(env.world.time().timeScale, 0);
  // Nothing under the window can be pressed meanwhile.
  auto& system = env.world.EnsureSubsystem<eng::UiSystem>();
  // HitTest gives what takes the pointer at a point, and the cast is null for anything but a
  // Blocker. The second point is the pause button's own centre, which took a click a moment ago
  // and is now covered.
  EXPECT_NE(dynamic_cast<eng::Blocker*>(system.HitTest({20, 700})), nullptr);
  EXPECT_NE(dynamic_cast<eng::Blocker*>(
                system.HitTest(system.ScreenRectOf(Find("PauseButton"))->center())),
            nullptr);

  Click(Find("PauseWindow/Panel/Resume"));
  EXPECT_FALSE(ui->pauseWind->activeInHierarchy());
  EXPECT_FALSE(gc->isGamePaused);
  EXPECT_EQ(env.world.time().timeScale, 1);

  Click(Find("PauseButton"));
  ASSERT_TRUE(ui->pauseWind->activeInHierarchy());
  // Clicked without a frame after it: the frame would carry out the load.
  const auto exit = system.ScreenRectOf(Find("PauseWindow/Panel/Exit"));
  ASSERT_TRUE(exit);
  system.PointerDown(exit->center());
  system.PointerUp(exit->center());
  // Leaving ends the game at once, but the scene is only asked for: the load waits for the next
  // frame.
  EXPECT_TRUE(gc->isGameOvered);
  EXPECT_EQ(env.world.pendingSceneLoad(), "Menu");
}

TEST(TextShadowTest, TheShadowRepeatsItsLabelsWordsAndHowTheyAreFitted) {
  // A bare world is enough: the shadow needs only its source label and frames to copy in.
  eng::World world;
  auto* label = world.CreateObject("Label")->AddComponent<eng::Text>();
  label->text = "20";
  auto* shadowText = world.CreateObject("Shadow")->AddComponent<eng::Text>();
  auto* shadow = shadowText->object().AddComponent<TextShadow>();
  shadow->source = label;
  world.Frame(0.02);
  EXPECT_EQ(shadowText->text, "20");
  EXPECT_FALSE(shadowText->bestFit);
  // A localized label shrinks long words to fit its box; its shadow must shrink alike.
  label->text = "ПРОДОЛЖИТЬ";
  label->bestFit = true;
  label->minFontSize = 12;
  // The label changed after the first copy, so this frame shows that the shadow keeps following
  // its source and does not copy just at its start.
  world.Frame(0.02);
  EXPECT_EQ(shadowText->text, "ПРОДОЛЖИТЬ");
  EXPECT_TRUE(shadowText->bestFit);
  EXPECT_EQ(shadowText->minFontSize, 12);
}

}  // namespace
}  // namespace skybird
