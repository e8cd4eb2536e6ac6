// Root of a UI tree: scales a 1920 x 1080 reference layout to the screen and draws it.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class Camera;

/// The objects below a canvas are laid out in canvas units: the reference resolution fits
/// the screen by matching its height (matchWidthOrHeight 1), its width (0) or a blend in
/// between. With no render camera the canvas is an overlay over everything; with one it is
/// drawn in that camera's picture, before the overlays, and only while the camera is on.
class Canvas : public Component {
 public:
  Canvas();

  Handle<Camera> renderCamera;
  /// Among canvases of the same kind, higher draws later (on top) and is pressed first.
  int sortingOrder = 0;
  Vec2 referenceResolution{1920, 1080};
  /// 0 matches the width, 1 the height; in between blends the two (geometrically).
  float matchWidthOrHeight = 1;

  /// Screen pixels per canvas unit for a screen of `screen` pixels.
  float ScaleFor(Vec2 screen) const;
  /// Size of the canvas, canvas units, for that screen.
  Vec2 SizeFor(Vec2 screen) const { return screen / ScaleFor(screen); }

  std::uint64_t creationIndex() const { return creationIndex_; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t creationIndex_;
};

}  // namespace eng
