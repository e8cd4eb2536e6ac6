// The fixed 16:9 game view and how it sits, letterboxed, in a window's pixels.
#pragma once

#include "engine/core/math.h"

namespace eng {

/// Size of the game view in game pixels. Game pixels are the one screen space the engine
/// speaks: origin at the top-left of the view, y downwards, 1280 x 720 whatever the window.
inline constexpr float kGameViewWidth = 1280;
inline constexpr float kGameViewHeight = 720;
inline Vec2 GameViewSize() {
  return {kGameViewWidth, kGameViewHeight};
}

/// Placement of the game view inside an output of any size: scaled uniformly to fit, centred,
/// with bars on the two sides that are left over.
struct Letterbox {
  /// Output size in output pixels (the renderer's pixels, which on high-DPI screens are more
  /// than the window's size in window points).
  Vec2 output{kGameViewWidth, kGameViewHeight};
  /// Output pixels per game pixel.
  float scale = 1;
  /// Output pixel where game pixel (0, 0) lands.
  Vec2 offset{0, 0};

  static Letterbox Fit(Vec2 outputSize);

  Vec2 GameToOutput(Vec2 gamePixel) const { return offset + gamePixel * scale; }
  Vec2 OutputToGame(Vec2 outputPixel) const { return (outputPixel - offset) / scale; }
  /// The view's rectangle in output pixels: x, y, width, height.
  glm::vec4 viewRect() const {
    return {offset.x, offset.y, kGameViewWidth * scale, kGameViewHeight * scale};
  }
};

}  // namespace eng
