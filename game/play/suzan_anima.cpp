// Showing the skater's deck.
#include "game/play/suzan_anima.h"

#include "engine/core/object.h"

namespace skybird {

// Makes the deck visible when the registered operation Action is called; an empty handle is passed
// over, and calling it again leaves the deck on.
void SuzanAnima::Action() {
  if (eng::Object* d = deck.get()) d->SetActive(true);
}

void SuzanAnima::Describe(eng::TypeBuilder<SuzanAnima>& t) {
  t.field("deck", &SuzanAnima::deck);
  t.op("Action", &SuzanAnima::Action);
}

namespace {
const eng::TypeRegistration<SuzanAnima> kReg("SuzanAnima",
                                             [](auto& t) { SuzanAnima::Describe(t); });
}  // namespace

}  // namespace skybird
