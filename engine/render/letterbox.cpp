// Fitting the game view into an output.
#include "engine/render/letterbox.h"

#include <algorithm>

namespace eng {

Letterbox Letterbox::Fit(Vec2 outputSize) {
  Letterbox lb;
  // A minimised window reports 0 x 0; keep a usable scale so conversions never divide by 0.
  lb.output = glm::max(outputSize, Vec2(1, 1));
  lb.scale = std::min(lb.output.x / kGameViewWidth, lb.output.y / kGameViewHeight);
  lb.offset = (lb.output - GameViewSize() * lb.scale) * 0.5f;
  // The sides the output has room for beyond the view, in game pixels. Less than a tenth of
  // an output pixel is rounding, not room.
  const float room = std::min(lb.output.x / lb.scale, kWidestViewWidth) - kGameViewWidth;
  const float side = room * lb.scale > 0.1f ? room / 2 : 0.0f;
  lb.shown = {{-side, 0}, {kGameViewWidth + side, kGameViewHeight}};
  return lb;
}

}  // namespace eng
