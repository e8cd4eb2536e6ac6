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
  return lb;
}

}  // namespace eng
