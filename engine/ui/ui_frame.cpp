// Frame geometry.
#include "engine/ui/ui_frame.h"

#include <cmath>

namespace eng {

// Converts points and rectangles between local units and game pixels. ToLocal inverts the 2D part
// of the matrix, refusing a near-zero determinant it would have to divide by. Contains tests in
// local space, so a turned rectangle is judged by its real outline, not by its ScreenBounds.
std::optional<Vec2> UiFrame::ToLocal(Vec2 p) const {
  // Dropping depth leaves a 2D affine map: columns 0 and 1 are the axes, column 3 the origin.
  const float a = toScreen[0][0], b = toScreen[0][1];
  const float c = toScreen[1][0], d = toScreen[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-9f) return std::nullopt;
  const Vec2 q = p - Vec2(toScreen[3][0], toScreen[3][1]);
  return Vec2((d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det);
}

Quad UiFrame::ScreenQuad(Vec2 lo, Vec2 hi) const {
  return {ToScreen({lo.x, lo.y}), ToScreen({hi.x, lo.y}), ToScreen({hi.x, hi.y}),
          ToScreen({lo.x, hi.y})};
}

ScreenRect UiFrame::ScreenBounds() const {
  const Quad q = ScreenQuad();
  return ScreenRect::Bounding(q.begin(), q.end());
}

bool UiFrame::Contains(Vec2 gamePixel) const {
  const auto l = ToLocal(gamePixel);
  // The upper edges are excluded, so rectangles that share an edge do not both claim it, and an
  // empty one contains nothing.
  return l && l->x >= min.x && l->x < max.x && l->y >= min.y && l->y < max.y;
}

Vec2 UiFrame::screenScale() const {
  return {glm::length(Vec2(toScreen[0][0], toScreen[0][1])),
          glm::length(Vec2(toScreen[1][0], toScreen[1][1]))};
}

}  // namespace eng
