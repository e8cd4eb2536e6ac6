// Locale parsing into the languages the game tells apart.
#include "engine/device/system_language.h"

#include <SDL_locale.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <utility>

namespace eng {

namespace {

// Turns locale names into a language code, script, region and one of the languages the game tells
// apart. Parse does the splitting and normalising, then FromCode maps the result to a Language;
// FromLocale wraps Parse with an English fallback. Current picks the name to parse: the override
// slot first, then SDL's preferred locales, then the environment variables. The override is
// process-wide state that SetOverride and ClearOverride change, and nothing else is cached between
// calls. The character helpers compare plain ASCII ranges, so the C library's own locale setting
// cannot alter the outcome.
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// An empty string gives false, so an empty part, as in "de__DE", never counts as letters or
// digits.
bool AllOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return !s.empty();
}

// Compares exactly, so the arguments must already have the case Parse gives them: "zh", "Hant",
// "TW". A code outside the table gives Unknown, not English.
Language FromCode(const std::string& code, const std::string& script, const std::string& region) {
  struct Entry {
    const char* code;
    Language language;
  };
  // Several codes may share one language: "nb", "nn" and "no" are all Norwegian, and "in" is the
  // older code for Indonesian, "id".
  static const Entry kCodes[] = {
      {"ar", Language::Arabic},     {"be", Language::Belarusian}, {"cs", Language::Czech},
      {"en", Language::English},    {"fr", Language::French},     {"de", Language::German},
      {"id", Language::Indonesian}, {"in", Language::Indonesian}, {"it", Language::Italian},
      {"ja", Language::Japanese},   {"ko", Language::Korean},     {"nb", Language::Norwegian},
      {"nn", Language::Norwegian},  {"no", Language::Norwegian},  {"pl", Language::Polish},
      {"pt", Language::Portuguese}, {"ru", Language::Russian},    {"sk", Language::Slovak},
      {"sl", Language::Slovenian},  {"es", Language::Spanish},    {"tr", Language::Turkish},
      {"uk", Language::Ukrainian},
  };
  // "zh-Hans-TW" is Simplified because the script is tested before the region, "zh_TW" is
  // Traditional, and a bare "zh" stays plain Chinese. A script other than these two falls through
  // to the region test.
  if (code == "zh") {
    // The script decides when it is named; otherwise the region's usual script does.
    if (script == "Hans") return Language::ChineseSimplified;
    if (script == "Hant") return Language::ChineseTraditional;
    if (region == "CN" || region == "SG" || region == "MY") return Language::ChineseSimplified;
    if (region == "TW" || region == "HK" || region == "MO") return Language::ChineseTraditional;
    return Language::Chinese;
  }
  for (const Entry& e : kCodes)
    if (code == e.code) return e.language;
  return Language::Unknown;
}

// No value and an empty string differ here: without a value Current asks the platform, while an
// override of "" goes through FromLocale and gives English.
std::optional<std::string>& OverrideSlot() {
  static std::optional<std::string> locale;
  return locale;
}

}  // namespace

// English stands in only when Parse finds no language code. "sv_SE" does parse, so it keeps the
// code "sv" with Language::Unknown.
SystemLanguage SystemLanguage::FromLocale(std::string_view locale) {
  return Parse(locale).value_or(SystemLanguage());
}

std::optional<SystemLanguage> SystemLanguage::Parse(std::string_view locale) {
  // Charset and modifier ("ru_RU.UTF-8", "sr_RS@latin") say nothing about the language.
  const std::size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);

  // Splits at each separator: "zh-Hant-TW" becomes "zh", "Hant", "TW". The last piece is pushed
  // before the loop ends, so even "" yields one empty part and front() below is valid. The parts
  // are views into the caller's text and must not outlive it.
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t sep = locale.find_first_of("_-");
    parts.push_back(locale.substr(0, sep));
    if (sep == std::string_view::npos) break;
    locale.remove_prefix(sep + 1);
  }

  SystemLanguage out;
  const std::string_view lang = parts.front();
  if (lang.size() < 2 || lang.size() > 3 || !AllOf(lang, IsAlpha))
    return std::nullopt;  // "C", "POSIX"
  std::string code;
  for (char c : lang) code.push_back(Lower(c));
  std::string script, region;
  // Lenient about what follows the code: script and region are told apart by length and character
  // class, the first of each wins, and other parts are skipped. "de-DE-1996" gives region "DE" and
  // ignores "1996"; "es-419" gives region "419".
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view p = parts[i];
    if (p.size() == 4 && AllOf(p, IsAlpha) && script.empty()) {
      script.push_back(Upper(p[0]));
      for (char c : p.substr(1)) script.push_back(Lower(c));
    } else if (((p.size() == 2 && AllOf(p, IsAlpha)) || (p.size() == 3 && AllOf(p, IsDigit))) &&
               region.empty()) {
      for (char c : p) region.push_back(Upper(c));
    }
  }
  // Has to come before the moves below, which empty the three strings it reads.
  out.language_ = FromCode(code, script, region);
  out.code_ = std::move(code);
  out.region_ = std::move(region);
  out.script_ = std::move(script);
  return out;
}

// Stricter than Parse: nothing is cut off or skipped, so a charset suffix such as "pt_BR.UTF-8"
// makes it false.
bool SystemLanguage::IsLanguageTag(std::string_view tag) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t sep = tag.find_first_of("_-");
    parts.push_back(tag.substr(0, sep));
    if (sep == std::string_view::npos) break;
    tag.remove_prefix(sep + 1);
  }
  const std::string_view code = parts.front();
  if (code.size() < 2 || code.size() > 3 || !AllOf(code, IsAlpha)) return false;
  // The index moves on only when a part fits the next optional slot, script and then region. For
  // "zh-TW-Hant", "TW" fills the region slot, "Hant" is left over, and i ends at 2 of 3 parts, so
  // the tag is refused.
  std::size_t i = 1;
  if (i < parts.size() && parts[i].size() == 4 && AllOf(parts[i], IsAlpha)) ++i;
  if (i < parts.size() && ((parts[i].size() == 2 && AllOf(parts[i], IsAlpha)) ||
                           (parts[i].size() == 3 && AllOf(parts[i], IsDigit))))
    ++i;
  return i == parts.size();
}

// Script goes before region, the order IsLanguageTag accepts.
std::string SystemLanguage::tag() const {
  std::string t = code_;
  if (!script_.empty()) t += "-" + script_;
  if (!region_.empty()) t += "-" + region_;
  return t;
}

// The first variable that is set decides, even if it names no language: LC_ALL "C" with LANG
// "de_DE" gives English, not German.
SystemLanguage SystemLanguage::FromEnvironment(const char* lcAll, const char* lcMessages,
                                               const char* lang) {
  for (const char* v : {lcAll, lcMessages, lang})
    if (v && *v) return FromLocale(v);
  return SystemLanguage();
}

// Uses Parse rather than FromLocale so that an entry without a language is passed over instead of
// ending the search as English: {"C", "pt_BR"} gives "pt" with region "BR".
SystemLanguage SystemLanguage::FromPlatform(const std::vector<std::string>& preferred,
                                            const char* lcAll, const char* lcMessages,
                                            const char* lang) {
  for (const std::string& locale : preferred)
    if (auto l = Parse(locale)) return *l;
  return FromEnvironment(lcAll, lcMessages, lang);
}

std::vector<std::string> SystemLanguage::PreferredLocales() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  // The list ends at an entry whose language is null, and country may be null for a locale without
  // a region. The strings are copied because SDL_free releases the whole list afterwards.
  for (const SDL_Locale* l = list; l->language; ++l)
    out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
  SDL_free(list);
  return out;
}

SystemLanguage SystemLanguage::Current() {
  if (const auto& o = OverrideSlot()) return FromLocale(*o);
  return FromPlatform(PreferredLocales(), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                      std::getenv("LANG"));
}

void SystemLanguage::SetOverride(const std::string& locale) {
  OverrideSlot() = locale;
}

void SystemLanguage::ClearOverride() {
  OverrideSlot().reset();
}

const char* SystemLanguage::Name(Language language) {
  switch (language) {
    case Language::Unknown:
      return "Unknown";
    case Language::Arabic:
      return "Arabic";
    case Language::Belarusian:
      return "Belarusian";
    case Language::Chinese:
      return "Chinese";
    case Language::ChineseSimplified:
      return "ChineseSimplified";
    case Language::ChineseTraditional:
      return "ChineseTraditional";
    case Language::Czech:
      return "Czech";
    case Language::English:
      return "English";
    case Language::French:
      return "French";
    case Language::German:
      return "German";
    case Language::Indonesian:
      return "Indonesian";
    case Language::Italian:
      return "Italian";
    case Language::Japanese:
      return "Japanese";
    case Language::Korean:
      return "Korean";
    case Language::Norwegian:
      return "Norwegian";
    case Language::Polish:
      return "Polish";
    case Language::Portuguese:
      return "Portuguese";
    case Language::Russian:
      return "Russian";
    case Language::Slovak:
      return "Slovak";
    case Language::Slovenian:
      return "Slovenian";
    case Language::Spanish:
      return "Spanish";
    case Language::Turkish:
      return "Turkish";
    case Language::Ukrainian:
      return "Ukrainian";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return "Unknown";
}

}  // namespace eng
