// The device's language: SDL's preferred locales, else the locale environment the way the C
// library reads it, unless a run names one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// The languages the game tells apart (the localized labels pick their text by it). Every other
/// language, and one that cannot be told, is Unknown.
enum class Language {
  Unknown,
  Arabic,
  Belarusian,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  English,
  French,
  German,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Norwegian,
  Polish,
  Portuguese,
  Russian,
  Slovak,
  Slovenian,
  Spanish,
  Turkish,
  Ukrainian,
};

/// A language as the system reports it: its code ("ru"), region ("RU", may be empty) and the
/// Language the game knows it as. Default-made: English.
class SystemLanguage {
 public:
  SystemLanguage() = default;

  /// Parses a locale name: "ru_RU.UTF-8", "pt_BR", "sr_RS@latin", "zh-Hant-TW", "de". "C",
  /// "POSIX", empty and unreadable names give English.
  static SystemLanguage FromLocale(std::string_view locale);
  /// The same, but nullopt for a name that gives no language ("C", "POSIX", "", "12_34").
  static std::optional<SystemLanguage> Parse(std::string_view locale);
  /// The first set one of LC_ALL, LC_MESSAGES and LANG (nullptr or "" counts as unset).
  static SystemLanguage FromEnvironment(const char* lcAll, const char* lcMessages,
                                        const char* lang);
  /// What the platform reports: the first of PREFERRED (the system's preferred locales, most
  /// wanted first) that names a language, else the environment as FromEnvironment reads it.
  static SystemLanguage FromPlatform(const std::vector<std::string>& preferred, const char* lcAll,
                                     const char* lcMessages, const char* lang);
  /// SDL's preferred locales ("de", "pt_BR"), most wanted first; empty when SDL reports none.
  /// On Linux SDL reads LANG and LANGUAGE; the SDL_PREFERRED_LOCALES hint overrides it.
  static std::vector<std::string> PreferredLocales();
  /// The device's language: the override when one is set, else FromPlatform over SDL's
  /// preferred locales and the process environment. Read anew on each call, so a change shows
  /// on labels that start after it.
  static SystemLanguage Current();
  /// Whether TAG is an ISO 639 code (2 or 3 letters) with an optional script (4 letters) and
  /// an optional region (2 letters or 3 digits), in that order, joined by '-' or '_': "be",
  /// "zh-Hant", "pt-BR", "zh_Hant_TW", "es-419". What --lang takes.
  static bool IsLanguageTag(std::string_view tag);
  /// Makes Current() report LOCALE (tests, and runs that want a given language).
  static void SetOverride(const std::string& locale);
  static void ClearOverride();

  /// Lowercase ISO 639 code: "ru", "en".
  const std::string& code() const { return code_; }
  /// Uppercase region, "" when the locale names none.
  const std::string& region() const { return region_; }
  /// Title-case script ("Hant"), "" when the locale names none.
  const std::string& script() const { return script_; }
  /// The language as a tag FromLocale reads back: "de", "pt-BR", "zh-Hant-TW".
  std::string tag() const;
  Language language() const { return language_; }
  /// The language's name: "Russian", "ChineseSimplified", "Unknown".
  static const char* Name(Language language);

 private:
  std::string code_ = "en";
  std::string region_;
  std::string script_;
  Language language_ = Language::English;
};

}  // namespace eng
