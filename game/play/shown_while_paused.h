// Level controls that belong with the pause window but live in the level scene, where the
// objects they act on are (the beach button, bound to the bird).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Shows `target` exactly while the HUD's pause window is open, checked at every frame (frames
/// run while game time is stopped).
class ShownWhilePaused : public eng::Component {
 public:
  eng::Handle<eng::Object> target;

  void Start() override { Update(); }
  void Update() override;

  static void Describe(eng::TypeBuilder<ShownWhilePaused>& t);
};

}  // namespace skybird
