// The menu's labels: each carries its own words in every language, and the device's language shows.
#include <gtest/gtest.h>

#include "engine/device/system_language.h"
#include "engine/ui/ui_system.h"
#include "game/menu/localization.h"
#include "tests/game/label_fit.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::Localization;

// Checks the words on the real menu scene's labels, first field by field in the Localization
// components, then as text shown on screen. The language override is static state that outlives a
// test, so TearDown clears it before the base class cleans up. A test that needs a language sets
// it before Open(), because a label takes its words as it starts.
class MenuLabelsTest : public MenuTest {
 protected:
  void TearDown() override {
    eng::SystemLanguage::ClearOverride();
    MenuTest::TearDown();
  }
  // Relies on each call appending to the same list, so that the labels of all scene roots end up
  // together.
  std::vector<Localization*> Labels() {
    std::vector<Localization*> out;
    for (eng::Object* root : world.roots()) root->GetComponentsInChildren<Localization>(out, true);
    return out;
  }
};

TEST_F(MenuLabelsTest, EveryLabelIsTranslatedIntoEveryLanguageAndNoneCopiesEnglish) {
  Open();
  const std::vector<Localization*> labels = Labels();
  // Guards the loop below, which would pass without checking anything if no labels were found.
  ASSERT_GE(labels.size(), 20u);
  for (Localization* l : labels) {
    SCOPED_TRACE(l->object().path());
    EXPECT_NE(l->object().GetComponent<eng::Text>(), nullptr);
    // Fatal, because comparing translations with an empty English text would prove nothing.
    ASSERT_FALSE(l->ENG.empty());
    for (const std::string* field :
         {&l->UA, &l->RU, &l->ESP, &l->POR, &l->ARA, &l->GER, &l->JPN, &l->CHN, &l->FR, &l->NOR,
          &l->TUR, &l->IND, &l->PL, &l->ITA, &l->CHE, &l->SLO, &l->SLK, &l->KOR}) {
      EXPECT_FALSE(field->empty());
      EXPECT_NE(*field, l->ENG);
    }
  }
}

// Each label's words fit its box in every language, on windows shown or hidden (the price
// buttons' maximum label waits behind them).
TEST_F(MenuLabelsTest, EveryLabelFitsItsBoxInEveryLanguage) {
  Open();
  int measured = 0;
  std::vector<std::string> overflowing;
  for (eng::Object* root : world.roots())
    for (const std::string& o : label_fit::Overflowing(*root, &measured)) overflowing.push_back(o);
  EXPECT_GE(measured, 20 * 19);
  EXPECT_TRUE(overflowing.empty()) << label_fit::Lines(overflowing);
  // The maximum label waits behind its price button: no wider than the button, so no word of
  // it ("MAXIMUM") peeks out at the button's sides.
  const auto& layout = world.EnsureSubsystem<eng::UiSystem>();
  for (const char* stat : {"Shots", "Power", "HP"}) {
    const std::string button = std::string("Canvas/Upgrades/") + stat + "/Upgrade";
    const auto outer = layout.ScreenRectOf(*world.FindByPath(button));
    ASSERT_TRUE(outer.has_value()) << button;
    for (const char* label : {"/Max", "/MaxShadow"}) {
      const auto inner = layout.ScreenRectOf(*world.FindByPath(button + label));
      ASSERT_TRUE(inner.has_value()) << button << label;
      EXPECT_TRUE(outer->min.x <= inner->min.x && inner->max.x <= outer->max.x)
          << button << label << " reaches x " << inner->min.x << " to " << inner->max.x
          << ", the button " << outer->min.x << " to " << outer->max.x;
    }
  }
}

struct LanguageCase {
  const char* locale;
  const char* play;
  const char* sound;
};

class MenuInLanguage : public MenuLabelsTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MenuInLanguage, LabelsShowTheDevicesLanguage) {
  eng::SystemLanguage::SetOverride(GetParam().locale);
  Open();
  EXPECT_EQ(TextAt("Canvas/Play/Label"), GetParam().play);
  EXPECT_EQ(TextAt("Canvas/Play/LabelShadow"), GetParam().play) << "the shadow follows its label";
  // A label of a hidden window starts, and takes its words, when the window first opens.
  Click("Canvas/SettingsButton");
  EXPECT_EQ(TextAt("Canvas/Settings/Panel/SoundCaption"), GetParam().sound);
}

// Not each language has words of its own: be_BY gets the Russian ones, while zh-Hant and fi_FI
// fall back to English.
INSTANTIATE_TEST_SUITE_P(Devices, MenuInLanguage,
                         ::testing::Values(LanguageCase{"de_DE.UTF-8", "SPIELEN", "TON"},
                                           LanguageCase{"be_BY", "ИГРАТЬ", "ЗВУК"},
                                           LanguageCase{"ja_JP", "プレイ", "効果音"},
                                           LanguageCase{"zh_CN", "开始", "音效"},
                                           LanguageCase{"zh-Hant", "PLAY", "SOUND"},
                                           LanguageCase{"ar_EG", "العب", "الصوت"},
                                           LanguageCase{"cs_CZ", "HRÁT", "ZVUK"},
                                           LanguageCase{"fi_FI", "PLAY", "SOUND"}));

}  // namespace
}  // namespace menu_test
