// The device's language, read from the locale environment the way the C library reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
  /// The first set one of LC_ALL, LC_MESSAGES and LANG (nullptr or "" counts as unset).
  static SystemLanguage FromEnvironment(const char* lcAll, const char* lcMessages,
                                        const char* lang);
  /// The device's language: the override when one is set, else the process environment.
  static SystemLanguage Current();
  /// Makes Current() report LOCALE (tests, and runs that want a given language).
  static void SetOverride(const std::string& locale);
  static void ClearOverride();

  /// Lowercase ISO 639 code: "ru", "en".
  const std::string& code() const { return code_; }
  /// Uppercase region, "" when the locale names none.
  const std::string& region() const { return region_; }
  Language language() const { return language_; }
  /// The language's name: "Russian", "ChineseSimplified", "Unknown".
  static const char* Name(Language language);

 private:
  std::string code_ = "en";
  std::string region_;
  Language language_ = Language::English;
};

}  // namespace eng
