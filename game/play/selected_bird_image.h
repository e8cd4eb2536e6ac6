// An image that shows the picture of the bird in play (the continue offer's bird, the HUD's
// height marker).
#pragma once

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite.h"

namespace skybird {

/// Sits on an Image: when it wakes and whenever it is shown, the image takes the picture of the
/// selected bird, `sprites[i]` for bird i (the first when the list has no picture for it).
class SelectedBirdImage : public eng::Component {
 public:
  std::vector<eng::Asset<eng::Sprite>> sprites;

  void Awake() override { Show(); }
  void OnEnable() override { Show(); }

  static void Describe(eng::TypeBuilder<SelectedBirdImage>& t);

 private:
  void Show();
};

}  // namespace skybird
