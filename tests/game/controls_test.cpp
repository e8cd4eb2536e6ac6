// The whole game by keyboard alone and by a pad alone: the focus through the menu and its
// windows, an upgrade bought, a level started from the map, played (the shot held), paused,
// continued after a loss, and left for the menu again; and the hints name the control used.
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_selectable.h"
#include "engine/ui/ui_system.h"
#include "game/menu/control_hint.h"
#include "game/menu/localization.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

enum class Act { Up, Down, Left, Right, Press, Back, Pause };

/// How each control set does each thing: a key, or a pad's button or stick.
struct Controls {
  const char* name;
  eng::InputSystem::Control control;
  std::function<void(eng::InputSystem&, Act, bool down)> send;
  const char* shot;  // the key or pad button that shoots
};

void Keys(eng::InputSystem& in, Act a, bool down) {
  switch (a) {
    case Act::Up:
      return in.Key("Up", down);
    case Act::Down:
      return in.Key("Down", down);
    case Act::Left:
      return in.Key("Left", down);
    case Act::Right:
      return in.Key("Right", down);
    case Act::Press:
      return in.Key("Return", down);
    case Act::Back:
    case Act::Pause:
      if (down) in.BackButton();  // Escape, as the window gives it
      return;
  }
}

void Pad(eng::InputSystem& in, Act a, bool down) {
  // Up and down by the stick, left and right by the d-pad: both steer.
  switch (a) {
    case Act::Up:
      return in.PadAxis("lefty", down ? -0.9f : 0.1f);
    case Act::Down:
      return in.PadAxis("lefty", down ? 0.9f : -0.05f);
    case Act::Left:
      return in.PadButton("dpleft", down);
    case Act::Right:
      return in.PadButton("dpright", down);
    case Act::Press:
      return in.PadButton("a", down);
    case Act::Back:
      return in.PadButton("b", down);
    case Act::Pause:
      return in.PadButton("start", down);
  }
}

class ControlsTest : public MenuTest, public ::testing::WithParamInterface<Controls> {
 protected:
  eng::InputSystem& Input() { return *world.subsystem<eng::InputSystem>(); }
  eng::UiSystem& Ui() { return *world.subsystem<eng::UiSystem>(); }
  /// One press and release, a frame each.
  void Do(Act a) {
    GetParam().send(Input(), a, true);
    world.Frame(kDt);
    GetParam().send(Input(), a, false);
    world.Frame(kDt);
  }
  std::string Focus() {
    eng::UiSelectable* s = Ui().focused();
    return s ? s->object().path() : "";
  }
  /// Takes the steps and says where the focus is after each.
  std::string Steer(std::initializer_list<Act> acts) {
    std::string out;
    for (Act a : acts) {
      Do(a);
      out += (out.empty() ? "" : " | ") + Focus();
    }
    return out;
  }
  void HoldShot(double seconds) {
    const std::string shot = GetParam().shot;
    const bool key = GetParam().control == eng::InputSystem::Control::Keyboard;
    key ? Input().Key(shot, true) : Input().PadButton(shot, true);
    Run(seconds);
    key ? Input().Key(shot, false) : Input().PadButton(shot, false);
    world.Frame(kDt);
  }
  /// Runs frames until the scene named is the active one (at most SECONDS).
  bool RunUntilScene(const std::string& scene, double seconds = 3) {
    for (double t = 0; t < seconds; t += kDt) {
      if (world.activeSceneName() == scene) return true;
      world.Frame(kDt);
    }
    return world.activeSceneName() == scene;
  }
};

TEST_P(ControlsTest, TheWholeGameWithoutAPointer) {
  Open([](skybird::Data& d) { d.coins = 1000; });
  EXPECT_FALSE(Ui().focusShown());
  // The first step shows the ring where the menu wants it first: on PLAY.
  EXPECT_EQ(Steer({Act::Down}), "Canvas/Play");
  EXPECT_TRUE(Ui().focusShown());
  EXPECT_EQ(Input().lastControl(), GetParam().control);

  // An upgrade: up to the birds, right to the upgrades, and pressed.
  EXPECT_EQ(Steer({Act::Up, Act::Right}),
            "Canvas/Selector/Right | Canvas/Upgrades/Shots/Upgrade/Up/Buy");
  const int coins = data->coins;
  Do(Act::Press);
  EXPECT_EQ(data->birdsData.birds[0].shotsValue, 1);
  EXPECT_LT(data->coins, coins);

  // The settings: a back press closes the window and the focus goes back to its button.
  EXPECT_EQ(Steer({Act::Up}), "Canvas/SettingsButton");
  Do(Act::Press);
  ASSERT_TRUE(Active("Canvas/Settings"));
  EXPECT_EQ(Focus(), "Canvas/Settings/Panel/SoundVolume") << "the window's first focus";
  Do(Act::Left);
  EXPECT_EQ(data->soundVolume, 90) << "left and right move a focused slider";
  EXPECT_EQ(Steer({Act::Down, Act::Down}),
            "Canvas/Settings/Panel/MusicVolume | Canvas/Settings/Panel/PreviousLanguage");
  Do(Act::Press);
  EXPECT_EQ(data->language, "zh-Hans") << "before the system's comes the last language";
  EXPECT_EQ(TextAt("Canvas/Play/Label"), "开始")
      << "every label at once, the menu's under the window too";
  EXPECT_EQ(TextAt("Canvas/Settings/Panel/LanguageName"), "简体中文");
  Do(Act::Back);
  EXPECT_FALSE(Active("Canvas/Settings"));
  EXPECT_FALSE(eng::Device::QuitRequested()) << "the back press closed the window, not the game";
  EXPECT_EQ(Focus(), "Canvas/SettingsButton");

  // The level: from the map's PLAY.
  EXPECT_EQ(Steer({Act::Left, Act::Down}), "Canvas/Selector/Right | Canvas/AchievementsButton");
  EXPECT_EQ(Steer({Act::Left}), "Canvas/Play");
  Do(Act::Press);
  ASSERT_TRUE(RunUntilScene("Level1"));
  Run(3);  // the count-down
  auto* gc = world.FindObjectOfType<skybird::GameController>();
  ASSERT_NE(gc, nullptr);
  const int shots = gc->ShotsCount();
  const float height = gc->BirdHeight();
  HoldShot(1.5);
  EXPECT_LT(gc->ShotsCount(), shots - 3) << "held, the shot fires again and again";
  EXPECT_GT(gc->BirdHeight(), height + 2);
  EXPECT_EQ(Focus(), "")
      << "in play nothing takes the focus: the pause button has a key of its own";

  // Paused, and played on from the pause window.
  Do(Act::Pause);
  ASSERT_TRUE(gc->isGamePaused);
  EXPECT_EQ(Focus(), "GameplayUI(Clone)/PauseWindow/Panel/Resume");
  Do(Act::Press);
  EXPECT_FALSE(gc->isGamePaused);

  // A loss high up: the continue offer, taken for coins.
  HoldShot(1.5);
  ASSERT_GE(gc->BirdHeight(), 5);
  gc->SetHP(1);
  gc->GameOver(false);
  Run(0.5);  // the window comes in
  ASSERT_TRUE(Active("GameplayUI(Clone)/ContinueWindow"));
  EXPECT_EQ(Focus(), "GameplayUI(Clone)/ContinueWindow/Panel/Buttons/ForMoney");
  const int before = data->coins;
  Do(Act::Press);
  Run(0.5);
  EXPECT_FALSE(gc->isGameOvered) << "the attempt goes on";
  EXPECT_LT(data->coins, before);

  // And back to the menu through the pause window's MENU.
  Run(1);
  Do(Act::Pause);
  ASSERT_TRUE(gc->isGamePaused);
  EXPECT_EQ(Steer({Act::Right}), "GameplayUI(Clone)/PauseWindow/Panel/Exit");
  Do(Act::Press);
  ASSERT_TRUE(RunUntilScene("Menu"));
  Find();
  Run(0.5);
  EXPECT_EQ(Steer({Act::Down}), "Canvas/Play") << "the ring is still up for the same player";
}

INSTANTIATE_TEST_SUITE_P(
    By, ControlsTest,
    ::testing::Values(Controls{"Keyboard", eng::InputSystem::Control::Keyboard, Keys, "Space"},
                      Controls{"Pad", eng::InputSystem::Control::Pad, Pad, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

class HintTest : public MenuTest {
 protected:
  eng::InputSystem& Input() { return *world.subsystem<eng::InputSystem>(); }
  std::string Shot() { return TextAt("GameplayUI(Clone)/CountDown/Hint/Right/Label"); }
  std::string Boost() { return TextAt("GameplayUI(Clone)/CountDown/Hint/Left/Label"); }
};

TEST_F(HintTest, TheHintsNameTheControlUsedLastInTheLabelsLanguage) {
  Open();
  world.LoadScene("Level1");
  Run(0.3);
  ASSERT_TRUE(Active("GameplayUI(Clone)/CountDown/Hint")) << "a new profile's first attempt";
  EXPECT_EQ(Shot(), "Tap the right side to shoot and climb. Hold to keep firing.");

  // The sky, away from both press areas' words: a press there reaches a press area, which the
  // count-down holds back.
  const eng::Vec2 sky{640, 200};
  Input().PointerDown(sky, 0);
  Input().PointerUp(sky, 0);
  world.Frame(kDt);
  EXPECT_EQ(Shot(), "Click the right side to shoot and climb. Hold to keep firing.");
  EXPECT_EQ(Boost(), "Hold the left side for a free climb boost.") << "a mouse holds as a finger";

  Input().Key("Right Shift", true);
  Input().Key("Right Shift", false);
  world.Frame(kDt);
  EXPECT_EQ(Shot(), "Press Space to shoot and climb. Hold to keep firing.");
  EXPECT_EQ(Boost(), "Hold Shift for a free climb boost.");

  Input().PadButton("x", true);
  Input().PadButton("x", false);
  world.Frame(kDt);
  EXPECT_EQ(Shot(), "Press A to shoot and climb. Hold to keep firing.");
  data->SetLanguage("de");
  EXPECT_EQ(Shot(), "Drücke A, um zu schießen und zu steigen. Halte A für Dauerfeuer.")
      << "a new language at once, for the pad still";

  Input().PointerDown(sky, 5);  // a finger
  Input().PointerUp(sky, 5);
  world.Frame(kDt);
  EXPECT_EQ(Shot(), "Tippe rechts, um zu schießen und zu steigen. Halte gedrückt für Dauerfeuer.");
}

// Every label of the settings window, the pause window and the level's hints, in each of the
// nineteen languages (and for each control), fits its box at no less than 70 % of its letter
// size: best fit shrinks the letters, but not until they are hard to read.
class LabelFitTest : public MenuTest {
 protected:
  static std::vector<std::string> Words(const skybird::Localization& l) {
    return {l.UA,  l.RU,  l.ENG, l.ESP, l.POR, l.ARA, l.GER, l.JPN, l.CHN, l.FR,
            l.NOR, l.TUR, l.IND, l.PL,  l.ITA, l.CHE, l.SLO, l.SLK, l.KOR};
  }
  /// Checks the labels under ROOT; returns how many texts it measured.
  int CheckUnder(const std::string& root) {
    eng::Object* o = world.FindByPath(root);
    EXPECT_NE(o, nullptr) << root;
    if (!o) return 0;
    std::vector<skybird::Localization*> labels;
    o->GetComponentsInChildren(labels, true);
    auto* ui = world.subsystem<eng::UiSystem>();
    int measured = 0;
    for (skybird::Localization* l : labels) {
      auto* text = l->object().GetComponent<eng::Text>();
      if (!text) continue;  // words for another label (a hint's other controls)
      std::vector<std::string> all = Words(*l);
      if (auto* hint = l->object().GetComponent<skybird::ControlHint>())
        for (const auto* other : {hint->mouse.get(), hint->keys.get(), hint->pad.get()})
          if (other)
            for (const std::string& w : Words(*other)) all.push_back(w);
      if (l->object().path() == root + "/Panel/SystemLanguage") continue;  // shown by LanguageName
      // Shown while its window is up: laid out as it is then.
      std::vector<eng::Object*> opened;
      for (eng::Object* up = &l->object(); up; up = up->parent())
        if (!up->activeSelf()) {
          up->SetActive(true);
          opened.push_back(up);
        }
      const auto box = ui->ScreenRectOf(l->object());
      for (eng::Object* up : opened) up->SetActive(false);
      if (!box) continue;
      const int px = static_cast<int>(text->fontSize * 0.7f * 720.0f / 1080.0f);
      const int boxW = static_cast<int>(box->size().x), boxH = static_cast<int>(box->size().y);
      for (const std::string& w : all) {
        const auto e = eng::FontLibrary::Get().Measure(w, px, text->bold, text->wrap ? boxW : 0);
        EXPECT_LE(e.w, boxW) << l->object().path() << ": \"" << w << "\" is too wide";
        EXPECT_LE(e.h, boxH) << l->object().path() << ": \"" << w << "\" is too tall";
        ++measured;
      }
    }
    return measured;
  }
};

TEST_F(LabelFitTest, TheSettingsThePauseWindowAndTheHintsFitInEveryLanguage) {
  Open();
  EXPECT_GE(CheckUnder("Canvas/Settings"), 19 * 7);
  EXPECT_GE(CheckUnder("Canvas/RateUs"), 19 * 4) << "its request by touch, mouse, keys and pad";
  // The languages by their own names, and the system's language in its words.
  auto* name = Get<eng::Text>("Canvas/Settings/Panel/LanguageName");
  ASSERT_NE(name, nullptr);
  const auto box = world.subsystem<eng::UiSystem>()->ScreenRectOf(name->object());
  std::vector<std::string> names = settings->languageNames;
  for (const std::string& w : Words(*settings->systemLanguage.get())) names.push_back(w);
  ASSERT_EQ(names.size(), 38u);
  for (const std::string& n : names) {
    const int px = static_cast<int>(name->fontSize * 0.7f * 720.0f / 1080.0f);
    EXPECT_LE(eng::FontLibrary::Get().Measure(n, px, name->bold, 0).w,
              static_cast<int>(box->size().x))
        << n;
  }
  world.LoadScene("Level1");
  Run(0.1);
  EXPECT_GE(CheckUnder("GameplayUI(Clone)/PauseWindow"), 19 * 6);
  EXPECT_GE(CheckUnder("GameplayUI(Clone)/CountDown/Hint"), 19 * 7);
  EXPECT_GE(CheckUnder("GameplayUI(Clone)/SettingsWindow"), 19 * 7);
}

}  // namespace
}  // namespace menu_test
