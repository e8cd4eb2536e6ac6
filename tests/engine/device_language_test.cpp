// System language: locale names to the languages the game tells apart, and which source wins.
#include <SDL_hints.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/system_language.h"

namespace {

using eng::Language;
using eng::SystemLanguage;

// Checks how SystemLanguage turns locale text into a language and where it takes that text from.
// FromLocale parses one name, FromEnvironment chooses among three variables, and FromPlatform puts
// a list of preferred locales ahead of them. These take their input as arguments, so tables can
// drive them without touching the real environment. Current depends on process-wide state, here an
// SDL hint or an override, so the tests that set either one also remove it.
TEST(SystemLanguage, ParsesLocaleNames) {
  struct Case {
    const char* locale;
    const char* code;
    const char* region;
    Language language;
  };
  // An encoding after the dot and a modifier after @ are dropped, and case is evened out, so RU_ru
  // gives ru and RU. For Chinese the script outranks the region: zh-Hant-CN is Traditional
  // although zh_CN is Simplified. Text that doesn't start with a language code, such as 12_34 or
  // _RU, falls back to en, while tlh keeps its code and is Unknown.
  const Case cases[] = {
      {"ru_RU.UTF-8", "ru", "RU", Language::Russian},
      {"be_BY.UTF-8", "be", "BY", Language::Belarusian},
      {"uk_UA", "uk", "UA", Language::Ukrainian},
      {"en_US.UTF-8", "en", "US", Language::English},
      {"de", "de", "", Language::German},
      {"pt_BR.utf8", "pt", "BR", Language::Portuguese},
      {"es_419", "es", "419", Language::Spanish},
      {"sr_RS@latin", "sr", "RS", Language::Unknown},
      {"fr_FR@euro", "fr", "FR", Language::French},
      {"nb_NO.UTF-8", "nb", "NO", Language::Norwegian},
      {"nn_NO", "nn", "NO", Language::Norwegian},
      {"in_ID", "in", "ID", Language::Indonesian},
      {"id_ID", "id", "ID", Language::Indonesian},
      {"sk_SK", "sk", "SK", Language::Slovak},
      {"sl_SI", "sl", "SI", Language::Slovenian},
      {"cs_CZ", "cs", "CZ", Language::Czech},
      {"ar_EG", "ar", "EG", Language::Arabic},
      {"zh", "zh", "", Language::Chinese},
      {"zh_CN.UTF-8", "zh", "CN", Language::ChineseSimplified},
      {"zh_SG", "zh", "SG", Language::ChineseSimplified},
      {"zh_TW.UTF-8", "zh", "TW", Language::ChineseTraditional},
      {"zh_HK", "zh", "HK", Language::ChineseTraditional},
      {"zh-Hant-CN", "zh", "CN", Language::ChineseTraditional},
      {"zh-Hans", "zh", "", Language::ChineseSimplified},
      {"RU_ru", "ru", "RU", Language::Russian},
      {"tlh", "tlh", "", Language::Unknown},
      {"C", "en", "", Language::English},
      {"C.UTF-8", "en", "", Language::English},
      {"POSIX", "en", "", Language::English},
      {"", "en", "", Language::English},
      {"12_34", "en", "", Language::English},
      {"_RU", "en", "", Language::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const SystemLanguage l = SystemLanguage::FromLocale(c.locale);
    EXPECT_EQ(l.code(), c.code);
    EXPECT_EQ(l.region(), c.region);
    EXPECT_EQ(SystemLanguage::Name(l.language()), SystemLanguage::Name(c.language));
  }
}

TEST(SystemLanguage, FirstSetVariableWins) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* code;
  };
  // Null stands for an unset variable, and an empty one is passed over in the same way: with
  // LC_ALL empty, de_DE from LC_MESSAGES beats fr_FR.
  const Case cases[] = {
      {"ru_RU.UTF-8", "de_DE", "fr_FR", "ru"},
      {"", "de_DE", "fr_FR", "de"},
      {nullptr, nullptr, "fr_FR", "fr"},
      {"C", "de_DE", "fr_FR", "en"},  // LC_ALL=C means the C locale, whatever follows
      {nullptr, "", "", "en"},
      {nullptr, nullptr, nullptr, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemLanguage::FromEnvironment(c.lcAll, c.lcMessages, c.lang).code(), c.code)
        << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lcMessages ? c.lcMessages : "(unset)");
  }
}

TEST(SystemLanguage, SystemsPreferredLocalesComeBeforeTheEnvironment) {
  struct Case {
    std::vector<std::string> preferred;
    const char* lcAll;
    const char* lang;
    const char* tag;
  };
  // The expected tag uses a hyphen whatever separator came in, so de_DE is read back as de-DE.
  const Case cases[] = {
      {{"de_DE", "en"}, "ru_RU.UTF-8", "fr_FR", "de-DE"},
      {{"pt_BR"}, nullptr, nullptr, "pt-BR"},
      // A preference that names no language says nothing; the next one or the environment does.
      {{"C", "ja"}, nullptr, "fr_FR", "ja"},
      {{"C"}, "ru_RU.UTF-8", "fr_FR", "ru-RU"},
      {{}, nullptr, "uk_UA.UTF-8", "uk-UA"},
      {{}, nullptr, nullptr, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // LC_MESSAGES is null in each row here; its place in the order is covered by the
    // FirstSetVariableWins table.
    EXPECT_EQ(SystemLanguage::FromPlatform(c.preferred, c.lcAll, nullptr, c.lang).tag(), c.tag);
  }

  // SDL's own list, as the platform layer reads it (the hint stands in for the system).
  SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, "pt_BR,ja");
  EXPECT_EQ(SystemLanguage::PreferredLocales(), (std::vector<std::string>{"pt_BR", "ja"}));
  EXPECT_EQ(SystemLanguage::Current().language(), Language::Portuguese);
  SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, "be");
  EXPECT_EQ(SystemLanguage::Current().language(), Language::Belarusian)
      << "read anew, so labels that start later show a change";
  SDL_ResetHint(SDL_HINT_PREFERRED_LOCALES);
}

TEST(SystemLanguage, LanguageTagsAreCodesWithAnOptionalScriptAndRegion) {
  // Hyphen and underscore both separate the parts, and case doesn't matter. A region may be two
  // letters or three digits, as in BR and 419.
  for (const char* good :
       {"be", "sk", "zh-Hant", "pt-BR", "pt_BR", "zh-Hant-TW", "es-419", "tlh", "ZH-hant"})
    EXPECT_TRUE(SystemLanguage::IsLanguageTag(good)) << good;
  // This is stricter than FromLocale, which accepts suffixes such as .UTF-8 and @euro. Order
  // counts as well: de-DE-Latn fails because the script comes after the region.
  for (const char* bad : {"", "e", "english", "de-", "-de", "de--DE", "pt-BRA", "zh-Hant-TW-x",
                          "de-DE-Latn", "12", "de_DE.UTF-8", "de DE", "ru@latin"})
    EXPECT_FALSE(SystemLanguage::IsLanguageTag(bad)) << bad;
  // For zh-Hant-TW to survive, the parsed value has to keep the script as well as the code and
  // region.
  for (const char* tag : {"de", "pt-BR", "zh-Hant-TW", "es-419"})
    EXPECT_EQ(SystemLanguage::FromLocale(tag).tag(), tag) << "tags read back as themselves";
}

TEST(SystemLanguage, OverrideStandsInForTheDevice) {
  SystemLanguage::SetOverride("be_BY");
  EXPECT_EQ(SystemLanguage::Current().language(), Language::Belarusian);
  // A second override replaces the first with no clear in between.
  SystemLanguage::SetOverride("zh_TW");
  EXPECT_EQ(SystemLanguage::Current().language(), Language::ChineseTraditional);
  SystemLanguage::ClearOverride();
  // Without the override the answer depends on the machine running the test, so only a non-empty
  // code can be expected.
  EXPECT_FALSE(SystemLanguage::Current().code().empty());
  EXPECT_EQ(SystemLanguage().language(), Language::English);
}

}  // namespace
