// Laying out UI objects: canvas scaling and anchored rectangles, down the hierarchy.
#pragma once

#include <optional>

#include "engine/render/letterbox.h"
#include "engine/ui/ui_frame.h"

namespace eng {

class Canvas;
class Object;

/// The layout rules in one place, used for drawing, pressing and scrolling alike. The screen
/// is the game view (1280 x 720 game pixels) unless a caller asks for another size.
class UiLayout {
 public:
  /// The canvas itself: its whole screen, centred pivot.
  static UiFrame CanvasFrame(const Canvas& canvas, Vec2 screen = GameViewSize());
  /// A child inside its parent's frame, by its UiRect (an object without one fills its
  /// parent) and its transform.
  static UiFrame ChildFrame(const UiFrame& parent, const Object& child);
  /// The canvas an object is laid out in: the outermost one above it (or on it).
  static Canvas* CanvasOf(const Object& object);
  /// An object's frame, worked out down from its canvas; nullopt when it is under no canvas.
  static std::optional<UiFrame> FrameOf(const Object& object, Vec2 screen = GameViewSize());
};

}  // namespace eng
