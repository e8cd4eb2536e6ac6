// Localized labels: which translation each device language shows, and the English fallback.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/system_language.h"
#include "engine/ui/text.h"
#include "game/menu/localization.h"

namespace skybird {
namespace {

// Starts a single label in a bare world and checks which translation replaces the text typed in
// the scene. Shown() does the work: it sets the device language, fills each translation except SLK
// with its own field name, runs one frame so the component starts, and returns the text. The
// language has to be set before that frame, since later changes leave a started label as it is.
// The override is static and is cleared after each test.
struct LanguageCase {
  const char* locale;
  const char* shown;
  // GoogleTest finds this overload by argument lookup and prints the locale in failure messages
  // instead of raw bytes.
  friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.locale; }
};

class LocalizationTest : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void TearDown() override { eng::SystemLanguage::ClearOverride(); }

  /// A label whose translations name their own field ("RU", "CHN"...), SLK left empty; started
  /// on a device set to LOCALE.
  std::string Shown(const std::string& locale, bool emptyEnglish = false) {
    eng::SystemLanguage::SetOverride(locale);
    eng::Object* o = world.CreateObject("Label");
    auto* text = o->AddComponent<eng::Text>();
    // Differs from all the field names, so a label that was never localized cannot pass for a
    // translated one.
    text->text = "typed in the scene";
    auto* l = o->AddComponent<Localization>();
    // The first element is spelled out as a std::pair to fix the list's type; the braced ones
    // after it are converted to that type.
    for (auto [field, value] : {std::pair{&l->UA, "UA"},
                                {&l->RU, "RU"},
                                {&l->ESP, "ESP"},
                                {&l->POR, "POR"},
                                {&l->ARA, "ARA"},
                                {&l->GER, "GER"},
                                {&l->JPN, "JPN"},
                                {&l->CHN, "CHN"},
                                {&l->FR, "FR"},
                                {&l->NOR, "NOR"},
                                {&l->TUR, "TUR"},
                                {&l->IND, "IND"},
                                {&l->PL, "PL"},
                                {&l->ITA, "ITA"},
                                {&l->CHE, "CHE"},
                                {&l->SLO, "SLO"},
                                {&l->KOR, "KOR"}})
      *field = value;
    l->ENG = emptyEnglish ? "" : "ENG";
    // Must be off beforehand, or the check after the frame could not show that the component
    // switched it on.
    EXPECT_FALSE(text->bestFit);
    world.Frame(1.0 / 60);
    // The test never sets this pointer: the component has found the Text on its own object while
    // starting.
    EXPECT_EQ(l->text, text);
    EXPECT_TRUE(text->bestFit) << "the words of another language may run longer than the box";
    return text->text;
  }

  eng::World world;
};

TEST_P(LocalizationTest, DeviceLanguagePicksItsField) {
  EXPECT_EQ(Shown(GetParam().locale), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LocalizationTest,
    ::testing::Values(
        LanguageCase{"be_BY.UTF-8", "RU"}, LanguageCase{"ru_RU", "RU"}, LanguageCase{"uk_UA", "UA"},
        LanguageCase{"zh_CN", "CHN"}, LanguageCase{"zh-Hans", "CHN"},
        LanguageCase{"zh-Hant", "ENG"}, LanguageCase{"zh_TW", "ENG"}, LanguageCase{"ja_JP", "JPN"},
        LanguageCase{"ko_KR", "KOR"}, LanguageCase{"de_AT", "GER"}, LanguageCase{"fr_CA", "FR"},
        LanguageCase{"es_MX", "ESP"}, LanguageCase{"pt_BR", "POR"}, LanguageCase{"nb_NO", "NOR"},
        LanguageCase{"tr_TR", "TUR"}, LanguageCase{"id_ID", "IND"}, LanguageCase{"pl_PL", "PL"},
        LanguageCase{"it_IT", "ITA"}, LanguageCase{"sl_SI", "SLO"}, LanguageCase{"ar_EG", "ARA"},
        LanguageCase{"cs_CZ", "CHE"}, LanguageCase{"en_US", "ENG"}, LanguageCase{"fi_FI", "ENG"},
        LanguageCase{"C", "ENG"},
        // SLK is left empty: English shows instead.
        LanguageCase{"sk_SK", "ENG"}));

// The fallback has no second step: with ENG empty the label loses even the text typed in the
// scene. The second call adds another label to the same world, but Shown() returns the text of the
// one it has just made.
TEST_F(LocalizationTest, EmptyEnglishEmptiesTheLabel) {
  EXPECT_EQ(Shown("en_GB", /*emptyEnglish=*/true), "");
  // A language whose own text is there keeps it.
  EXPECT_EQ(Shown("ru_RU", /*emptyEnglish=*/true), "RU");
}

TEST_F(LocalizationTest, ChoiceIsMadeOnceWhenTheLabelStarts) {
  EXPECT_EQ(Shown("de_DE"), "GER");
  eng::SystemLanguage::SetOverride("fr_FR");
  world.Frame(1.0 / 60);
  // Shown() ran once here, so the front element is the German label from above.
  auto* later = world.FindObjectsOfType<Localization>().front();
  EXPECT_EQ(later->text->text, "GER");
}

// Without a Text beside it the component must get through its start with a null pointer, even
// though it has words to show.
TEST_F(LocalizationTest, ObjectWithoutALabelIsLeftAlone) {
  eng::Object* o = world.CreateObject("NoLabel");
  auto* l = o->AddComponent<Localization>();
  l->ENG = "ENG";
  world.Frame(1.0 / 60);
  EXPECT_EQ(l->text, nullptr);
}

}  // namespace
}  // namespace skybird
