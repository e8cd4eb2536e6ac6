// Hints by the control used last.
#include "game/menu/control_hint.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/menu/localization.h"

namespace skybird {

namespace {
// Keeps a label's words in step with the control used last. Show runs at the start and on each
// update; WordsFor picks a Localization by control, and that one picks the text by language.
const eng::TypeRegistration<ControlHint> kReg("ControlHint",
                                              [](auto& t) { ControlHint::Describe(t); });
// WordsFor returns a reference, so a label without any words needs a string that outlives the
// call.
const std::string kNone;
}  // namespace

void ControlHint::Describe(eng::TypeBuilder<ControlHint>& t) {
  t.field("mouse", &ControlHint::mouse);
  t.field("keys", &ControlHint::keys);
  t.field("pad", &ControlHint::pad);
}

eng::InputSystem::Control ControlHint::Control() const {
  const auto* input = world().subsystem<eng::InputSystem>();
  return input ? input->lastControl() : eng::InputSystem::Control::Touch;
}

const std::string& ControlHint::WordsFor(eng::Language language) const {
  using C = eng::InputSystem::Control;
  const Localization* words = nullptr;
  switch (Control()) {
    case C::Mouse:
      words = mouse.get();
      break;
    case C::Keyboard:
      words = keys.get();
      break;
    case C::Pad:
      words = pad.get();
      break;
    case C::Touch:
      break;
  }
  if (!words) words = object().GetComponent<Localization>();
  // TextFor, not Localization::WordsFor: the latter asks the ControlHint on its object and would
  // call back here without end.
  return words ? words->TextFor(language) : kNone;
}

void ControlHint::Show() {
  auto* text = object().GetComponent<eng::Text>();
  if (!text) return;
  const std::string& words = WordsFor(LabelLanguage());
  if (text->text != words) text->text = words;
}

}  // namespace skybird
