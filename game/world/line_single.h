// A lone scrolling segment that goes once its right end has passed x -35.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

/// Scrolls left at the game speed x xSpeed per second of game time, like a chain's segment,
/// but asks for no successor.
class LineSingle : public eng::Component {
 public:
  /// Removed when the right end is left of this x.
  int positionXToDestroy = -35;
  /// The segment's right-end marker.
  eng::Handle<eng::Object> finishX;
  /// Scroll speed in units per second at game speed 1.
  float xSpeed = 0;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Awake() override;
  void Update() override;

  static void Describe(eng::TypeBuilder<LineSingle>& t);
};

}  // namespace skybird
