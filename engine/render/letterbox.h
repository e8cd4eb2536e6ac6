// The fixed 16:9 game view and how it sits in a window's pixels: widened to the sides on a
// wide screen, letterboxed past that and on a tall one.
#pragma once

#include "engine/core/math.h"
#include "engine/render/screen_rect.h"

namespace eng {

/// Size of the game view in game pixels. Game pixels are the one screen space the engine
/// speaks: origin at the top-left of the view, y downwards, 1280 x 720 whatever the window.
/// Layout, presses and every rule live in this view; a wider screen only shows more of the
/// world beside it.
inline constexpr float kGameViewWidth = 1280;
inline constexpr float kGameViewHeight = 720;
inline Vec2 GameViewSize() {
  return {kGameViewWidth, kGameViewHeight};
}
/// The widest a screen is filled (2.4 : 1, a little past 21:9): the world is drawn out to both
/// sides of the view up to this width, and bars take what is left of a wider screen.
inline constexpr float kWidestViewWidth = 1728;
/// The game view's own rectangle in game pixels.
inline ScreenRect GameViewRect() {
  return {{0, 0}, GameViewSize()};
}
/// The widest area any screen shows, in game pixels: the view widened equally to both sides.
inline ScreenRect WidestViewRect() {
  const float side = (kWidestViewWidth - kGameViewWidth) / 2;
  return {{-side, 0}, {kGameViewWidth + side, kGameViewHeight}};
}

/// Placement of the game view inside an output of any size: scaled uniformly to fit its
/// height on a wide output (its width on a tall one), centred. A wide output shows game pixels
/// beyond the view's sides (`shown`), up to the widest view; a taller one has bars above and
/// below, so no screen shows more of what lies ahead of the bird than a 16:9 one.
struct Letterbox {
  /// Output size in output pixels (the renderer's pixels, which on high-DPI screens are more
  /// than the window's size in window points).
  Vec2 output{kGameViewWidth, kGameViewHeight};
  /// Output pixels per game pixel.
  float scale = 1;
  /// Output pixel where game pixel (0, 0) lands.
  Vec2 offset{0, 0};
  /// The game pixels the output shows: the view, widened on a wide output. Never narrower
  /// than the view.
  ScreenRect shown = GameViewRect();

  static Letterbox Fit(Vec2 outputSize);

  Vec2 GameToOutput(Vec2 gamePixel) const { return offset + gamePixel * scale; }
  Vec2 OutputToGame(Vec2 outputPixel) const { return (outputPixel - offset) / scale; }
  /// The shown rectangle in output pixels: x, y, width, height.
  glm::vec4 shownRect() const {
    const Vec2 at = GameToOutput(shown.min);
    const Vec2 size = shown.size() * scale;
    return {at.x, at.y, size.x, size.y};
  }
};

}  // namespace eng
