// Vertical scroll view: a content rectangle moved up and down inside a clipping viewport.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/screen_rect.h"

namespace eng {

class Object;
class UiRect;

/// The content is dragged with the pointer or moved by the mouse wheel, never beyond its
/// ends. Whatever of it lies outside the viewport is not drawn and cannot be pressed.
/// normalizedPosition is 1 with the content's top at the viewport's top and 0 with its bottom
/// at the viewport's bottom.
class ScrollView : public Component {
 public:
  /// The clipping rectangle; the scroll view's own object when not set.
  Handle<UiRect> viewport;
  /// The moving rectangle (usually a child of the viewport).
  Handle<UiRect> content;
  /// Canvas units moved per notch of the mouse wheel.
  float scrollSensitivity = 60;

  float normalizedPosition() const;
  /// Clamped to [0, 1]. Set before the view can be laid out (from content), it is applied
  /// when the scroll view becomes active.
  void setNormalizedPosition(float position);

  /// Moves the content by a pointer drag of `gamePixels` (positive downwards), clamped.
  void DragBy(float gamePixels);
  /// Mouse wheel: positive notches scroll towards the top.
  void Scroll(float notches);
  /// Moves the content the least that brings `rect` (game pixels) whole into the viewport, with
  /// `margin` pixels to spare where the content allows: keyboard and pad focus use it.
  void ScrollIntoView(const ScreenRect& rect, float margin = 8);

  /// The object whose rectangle clips the content.
  const Object& viewportObject() const;

  void OnEnable() override;

 private:
  struct Span {
    float contentTop, contentBottom, viewTop, viewBottom;  // game pixels, y down
    float pixelsPerUnit;                                   // of the content's parent, along y
    float range() const { return (contentBottom - contentTop) - (viewBottom - viewTop); }
  };
  std::optional<Span> Measure() const;
  /// Moves the content down by `gamePixels`, then keeps it within its ends.
  void MoveContent(float gamePixels);

  std::optional<float> pending_;
};

}  // namespace eng
