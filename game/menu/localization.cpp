// Localized labels: the device's language picks one of the label's translations.
#include "game/menu/localization.h"

#include "engine/core/object.h"
#include "game/menu/control_hint.h"
#include "game/profile/data.h"

namespace skybird {

eng::Language LabelLanguage() {
  const Data* data = Data::Instance();
  if (data && data->started() && !data->language.empty())
    return eng::SystemLanguage::FromLocale(data->language).language();
  return eng::SystemLanguage::Current().language();
}

const std::string* Localization::FieldFor(eng::Language language) const {
  using L = eng::Language;
  switch (language) {
    case L::Belarusian:
    case L::Russian:
      return &RU;
    case L::Chinese:
    case L::ChineseSimplified:
      return &CHN;
    case L::French:
      return &FR;
    case L::German:
      return &GER;
    case L::Indonesian:
      return &IND;
    case L::Italian:
      return &ITA;
    case L::Japanese:
      return &JPN;
    case L::Korean:
      return &KOR;
    case L::Norwegian:
      return &NOR;
    case L::Polish:
      return &PL;
    case L::Portuguese:
      return &POR;
    case L::Slovak:
      return &SLK;
    case L::Slovenian:
      return &SLO;
    case L::Spanish:
      return &ESP;
    case L::Turkish:
      return &TUR;
    case L::Ukrainian:
      return &UA;
    // Arabic and Czech have fields of their own too, filled in for the players who read them.
    case L::Arabic:
      return &ARA;
    case L::Czech:
      return &CHE;
    // English, Chinese (Traditional), which has no field, and every other language.
    default:
      return nullptr;
  }
}

const std::string& Localization::TextFor(eng::Language language) const {
  const std::string* own = FieldFor(language);
  return own && !own->empty() ? *own : ENG;
}

const std::string& Localization::WordsFor(eng::Language language) const {
  if (const auto* hint = object().GetComponent<ControlHint>()) return hint->WordsFor(language);
  return TextFor(language);
}

void Localization::Start() {
  text = object().GetComponent<eng::Text>();
  if (!text) return;
  text->text = WordsFor(LabelLanguage());
  // The box was drawn for one language's words; another's may run longer (German, Russian),
  // and then the letters shrink until they fit.
  text->bestFit = true;
}

void Localization::Describe(eng::TypeBuilder<Localization>& t) {
  t.field("UA", &Localization::UA);
  t.field("RU", &Localization::RU);
  t.field("ENG", &Localization::ENG);
  t.field("ESP", &Localization::ESP);
  t.field("POR", &Localization::POR);
  t.field("ARA", &Localization::ARA);
  t.field("GER", &Localization::GER);
  t.field("JPN", &Localization::JPN);
  t.field("CHN", &Localization::CHN);
  t.field("FR", &Localization::FR);
  t.field("NOR", &Localization::NOR);
  t.field("TUR", &Localization::TUR);
  t.field("IND", &Localization::IND);
  t.field("PL", &Localization::PL);
  t.field("ITA", &Localization::ITA);
  t.field("CHE", &Localization::CHE);
  t.field("SLO", &Localization::SLO);
  t.field("SLK", &Localization::SLK);
  t.field("KOR", &Localization::KOR);
}

namespace {
const eng::TypeRegistration<Localization> kReg("Localization",
                                               [](auto& t) { Localization::Describe(t); });
}  // namespace

}  // namespace skybird
