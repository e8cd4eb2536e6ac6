// Letters a player reads are large enough on the smallest phone the game is made for, in every
// language, and still inside their boxes: the menu with its windows, the level's HUD with its
// hints and windows.
#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "game/menu/settings_window.h"
#include "tests/game/hud_test_env.h"
#include "tests/game/label_fit.h"
#include "tests/game/menu_test_env.h"

namespace {

using MenuText = menu_test::MenuTest;

TEST_F(MenuText, MenuLettersAreLargeEnoughToReadOnAPhone) {
  Open();
  int measured = 0;
  std::vector<std::string> small;
  for (eng::Object* root : world.roots())
    for (const std::string& s : label_fit::TooSmall(*root, label_fit::kLeastLetterPixels, &measured))
      small.push_back(s);
  EXPECT_GE(measured, 30 * 19);
  EXPECT_TRUE(small.empty()) << small.size() << " too small:" << label_fit::Lines(small);
  std::vector<std::string> overflowing;
  for (eng::Object* root : world.roots())
    for (const std::string& o : label_fit::Overflowing(*root)) overflowing.push_back(o);
  EXPECT_TRUE(overflowing.empty()) << label_fit::Lines(overflowing);
}

TEST(LevelText, HudHintAndWindowLettersAreLargeEnoughToReadOnAPhone) {
  hud_test::Env env;
  env.MakeCamera();
  env.MakeController(env.MakeBird(), /*withHud=*/true);
  env.Frames(1);
  int measured = 0;
  std::vector<std::string> small;
  for (eng::Object* root : env.world.roots())
    for (const std::string& s : label_fit::TooSmall(*root, label_fit::kLeastLetterPixels, &measured))
      small.push_back(s);
  EXPECT_GE(measured, 20 * 19);
  EXPECT_TRUE(small.empty()) << small.size() << " too small:" << label_fit::Lines(small);
  std::vector<std::string> overflowing;
  for (eng::Object* root : env.world.roots())
    for (const std::string& o : label_fit::Overflowing(*root)) overflowing.push_back(o);
  EXPECT_TRUE(overflowing.empty()) << label_fit::Lines(overflowing);
}

// The settings window names each language in its own words, set by code as the player steps
// through them: each name is drawn large enough, inside its box.
TEST_F(MenuText, EveryLanguageNameOfTheSettingsIsLargeEnoughAndFits) {
  Open();
  std::vector<skybird::SettingsWindow*> windows;
  for (eng::Object* root : world.roots()) root->GetComponentsInChildren(windows, true);
  ASSERT_FALSE(windows.empty());
  for (skybird::SettingsWindow* w : windows) {
    eng::Text* label = w->languageName.get();
    ASSERT_NE(label, nullptr);
    const std::optional<eng::UiFrame> frame = eng::UiLayout::FrameOf(label->object());
    ASSERT_TRUE(frame);
    ASSERT_EQ(w->languageNames.size(), 19u);
    for (const std::string& name : w->languageNames) {
      EXPECT_GE(label->DrawnLetterSize(name, *frame) + 1e-3f, label_fit::kLeastLetterPixels)
          << name;
      for (const float scale : {1.f, 2.f}) EXPECT_TRUE(label->Fits(name, *frame, scale)) << name;
    }
  }
}

}  // namespace
