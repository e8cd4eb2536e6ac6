// Base of the UI components that draw something in their rectangle (images, text labels).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Painter;
struct UiFrame;

/// Something drawn in its object's UI rectangle, in hierarchy order (later is on top).
class UiGraphic : public Component {
 public:
  /// Multiplies what is drawn; alpha 0 hides it.
  Color color{1, 1, 1, 1};

  /// Draws into `frame` with `tint` (a button's state colour) multiplied into `color`.
  virtual void Draw(Painter& painter, const UiFrame& frame, Color tint) const = 0;
};

inline Color operator*(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace eng
