// Axis-aligned rectangles in game pixels (clip areas, bounds of drawn things).
#pragma once

#include <algorithm>

#include "engine/core/math.h"

namespace eng {

/// An axis-aligned rectangle from `min` (top-left) to `max` (bottom-right), in game pixels
/// (y grows downwards). Empty when max is not beyond min on both axes.
struct ScreenRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  /// Edges count as inside on the top-left and outside on the bottom-right, so two rectangles
  /// that share an edge never both hold a point.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  ScreenRect Intersect(const ScreenRect& o) const {
    ScreenRect r{glm::max(min, o.min), glm::min(max, o.max)};
    if (r.empty()) r.max = r.min;
    return r;
  }
  /// The smallest rectangle holding every point of `points`.
  template <class It>
  static ScreenRect Bounding(It first, It last) {
    ScreenRect r{*first, *first};
    for (It it = first; it != last; ++it) {
      r.min = glm::min(r.min, Vec2(*it));
      r.max = glm::max(r.max, Vec2(*it));
    }
    return r;
  }
  bool operator==(const ScreenRect&) const = default;
};

}  // namespace eng
