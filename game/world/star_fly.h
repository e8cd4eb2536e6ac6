// A star that comes to the bird once the bird has climbed past the star's own height.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace skybird {

class Bird;

/// Rides at the bird's height and slides left, faster the higher the bird is above the
/// star's start height, so a star the player flew past still reaches the bird.
class StarFly : public eng::Component {
 public:
  /// The star's start height, truncated to a whole number at start.
  int minHeiht = 0;
  /// The player bird, taken from the game controller at start.
  eng::Handle<Bird> bird;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;
  void Update() override;

  static void Describe(eng::TypeBuilder<StarFly>& t);
};

}  // namespace skybird
