// A window's labels in the device's language at once.
#include "game/menu/localize_now.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/device/system_language.h"
#include "engine/ui/text.h"
#include "game/menu/localization.h"

namespace skybird {

void LocalizeNow(eng::Object& root) {
  std::vector<Localization*> labels;
  root.GetComponentsInChildren(labels, true);
  const eng::Language language = LabelLanguage();
  for (Localization* label : labels)
    if (auto* text = label->object().GetComponent<eng::Text>()) {
      text->text = label->WordsFor(language);
      // As the label will when it starts: the words shrink to fit its box.
      text->bestFit = true;
    }
}

}  // namespace skybird
