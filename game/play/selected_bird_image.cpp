// The selected bird's picture on an image.
#include "game/play/selected_bird_image.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/play/game_controller.h"

namespace skybird {

// Reads the selected index anew on each wake and enable; a selection changed while the image stays
// shown appears only at the next enable. Without an Image or any sprites it does nothing.
void SelectedBirdImage::Show() {
  auto* image = object().GetComponent<eng::Image>();
  if (!image || sprites.empty()) return;
  const int bird = GameController::SelectedBirdIndex();
  // An index outside the list becomes 0: with 3 sprites, index 3 or -1 picks sprites[0].
  const std::size_t i =
      bird >= 0 && static_cast<std::size_t>(bird) < sprites.size() ? static_cast<std::size_t>(bird)
                                                                    : 0;
  if (sprites[i]) image->sprite = sprites[i];
}

void SelectedBirdImage::Describe(eng::TypeBuilder<SelectedBirdImage>& t) {
  t.field("sprites", &SelectedBirdImage::sprites);
}

namespace {
const eng::TypeRegistration<SelectedBirdImage> kReg(
    "SelectedBirdImage", [](auto& t) { SelectedBirdImage::Describe(t); });
}  // namespace

}  // namespace skybird
