// The anchored rectangle of a UI object inside its parent's rectangle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

/// Layout of one UI object, in canvas units (reference pixels, y up). The anchors are
/// fractions of the parent's rectangle; when they meet, sizeDelta is the size, and when they
/// spread apart the rectangle stretches with the parent and sizeDelta is added to the spread.
/// anchoredPosition places the pivot relative to the anchors' point for that pivot. The
/// object's transform applies on top, about the pivot: local position is an extra offset (what
/// tweens move), local rotation and scale turn and size the rectangle and its children.
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// Fraction of the own rectangle, from the bottom-left, that stays put when it resizes.
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
};

}  // namespace eng
