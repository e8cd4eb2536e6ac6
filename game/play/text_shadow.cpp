// Text shadows that follow their label's words.
#include "game/play/text_shadow.h"

#include "engine/core/object.h"

namespace skybird {

void TextShadow::Copy() {
  auto* own = object().GetComponent<eng::Text>();
  const eng::Text* from = source.get();
  if (!own || !from) return;
  // A label that shrinks its words to fit its box (a localized one) shrinks its shadow too.
  own->bestFit = from->bestFit;
  own->minFontSize = from->minFontSize;
  if (own->text != from->text) own->text = from->text;
}

void TextShadow::Describe(eng::TypeBuilder<TextShadow>& t) {
  t.field("source", &TextShadow::source);
}

namespace {
const eng::TypeRegistration<TextShadow> kReg("TextShadow",
                                             [](auto& t) { TextShadow::Describe(t); });
}  // namespace

}  // namespace skybird
