// A label's words in every language the game speaks, chosen once by the device's language.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/device/system_language.h"
#include "engine/ui/text.h"

namespace skybird {

/// The language the labels show: the player's choice in the settings when there is one, else
/// the device's (which --lang stands in for).
eng::Language LabelLanguage();

/// Sits on a Text and, when the label starts, writes the text of the device's language into it;
/// an empty translation shows the English one. The label shrinks its letters when the chosen
/// words do not fit its box (best fit). Each label carries its own translations, typed
/// into the scene: there is no string table to keep in step with the screens.
class Localization : public eng::Component {
 public:
  /// The label on this object, found when the component starts.
  eng::Text* text = nullptr;

  std::string UA, RU, ENG, ESP, POR, ARA, GER, JPN, CHN, FR, NOR, TUR, IND, PL, ITA, CHE, SLO, SLK,
      KOR;

  void Start() override;

  /// The words shown for LANGUAGE: its own field, or English when that field is empty or the
  /// game has no field for the language.
  const std::string& TextFor(eng::Language language) const;
  /// What the label shows for LANGUAGE: TextFor, unless a ControlHint beside it picks the words
  /// of the control the player uses.
  const std::string& WordsFor(eng::Language language) const;

  static void Describe(eng::TypeBuilder<Localization>& t);

 private:
  /// The field LANGUAGE selects; nullptr for a language without one of its own.
  const std::string* FieldFor(eng::Language language) const;
};

}  // namespace skybird
