// The menu's labels: each carries its own words in every language, and the device's language shows.
#include <gtest/gtest.h>

#include "engine/device/system_language.h"
#include "game/menu/localization.h"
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
