// Where one UI object sits on screen: its rectangle and the map from it to game pixels.
#pragma once

#include <optional>

#include "engine/core/math.h"
#include "engine/render/painter.h"
#include "engine/render/screen_rect.h"

namespace eng {

/// A laid-out UI object. Local units are canvas units with the origin at the object's pivot
/// and y up; `toScreen` maps them to game pixels (y down), turns and scales included.
struct UiFrame {
  Mat4 toScreen{1.0f};
  Vec2 min{0, 0};  ///< bottom-left of the rectangle, local units
  Vec2 max{0, 0};  ///< top-right

  Vec2 size() const { return max - min; }
  Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * glm::vec4(local, 0, 1)); }
  /// A game pixel in local units; nullopt when the frame is squashed flat (scale 0).
  std::optional<Vec2> ToLocal(Vec2 gamePixel) const;
  /// Corners of the local rectangle [lo, hi] on screen (bottom-left, bottom-right, top-right,
  /// top-left).
  Quad ScreenQuad(Vec2 lo, Vec2 hi) const;
  Quad ScreenQuad() const { return ScreenQuad(min, max); }
  ScreenRect ScreenBounds() const;
  bool Contains(Vec2 gamePixel) const;
  /// Game pixels per local unit along the local x and y axes.
  Vec2 screenScale() const;
};

}  // namespace eng
