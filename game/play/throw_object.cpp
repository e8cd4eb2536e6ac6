// A thrown object's throw.
#include "game/play/throw_object.h"

#include "engine/core/object.h"

namespace skybird {

// The animator is looked up before Play(), which does nothing while the handle is empty. The
// lookup replaces whatever the registered field held before.
void ThrowObject::Awake() {
  animator = object().GetComponent<eng::Animator>();
  Play();
}

void ThrowObject::Play() {
  if (animator) animator->Play("Throw");
}

void ThrowObject::Describe(eng::TypeBuilder<ThrowObject>& t) {
  t.field("animator", &ThrowObject::animator);
  t.op("Play", &ThrowObject::Play);
}

namespace {
const eng::TypeRegistration<ThrowObject> kReg("ThrowObject",
                                              [](auto& t) { ThrowObject::Describe(t); });
}  // namespace

}  // namespace skybird
