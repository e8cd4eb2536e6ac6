// The UI module: draws canvases over the world and turns pointer input into clicks, drags
// and wheel scrolls.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/subsystem.h"
#include "engine/render/render_layer.h"
#include "engine/render/screen_rect.h"
#include "engine/ui/ui_frame.h"

namespace eng {

class Canvas;
class Component;
class Object;
class ScrollView;
class World;

/// All positions are game pixels (1280 x 720, origin top-left, y down); the render backend
/// converts window points to them (RenderBackend::WindowToGamePixel).
///
/// The pointer calls follow one press at a time: PointerDown, any number of PointerMove,
/// PointerUp. A click is a press and a release over the same button or toggle. A press on or
/// inside a scroll view that moves kDragThreshold pixels becomes a drag of the scroll view
/// and is no longer a click.
class UiSystem : public Subsystem, public RenderLayer {
 public:
  /// Game pixels a held press must move before it drags a scroll view.
  static constexpr float kDragThreshold = 10;

  explicit UiSystem(World& world);

  // --- Pointer entry points (called by the input module) ----------------------------------
  /// The topmost UI component that takes pointer input at that point: a Button, Toggle,
  /// ScrollView (within its rectangle and clip) or Blocker (anywhere), on an active object and
  /// enabled. A button that is not usable is still returned: it is in the way, but a click on
  /// it does nothing. nullptr when the point is free of UI (the world may take it).
  ///
  /// A button or toggle smaller than the minimum touch target also takes presses that miss
  /// it narrowly: within its rectangle grown to that size (centred, and inside its clip), where
  /// nothing drawn above it, no button whose own rectangle holds the point, takes them.
  Component* HitTest(Vec2 gamePixel) const;

  /// Game pixels a button's press area spans at least on each axis (0: its rectangle alone).
  void SetMinimumTouchTarget(float gamePixels) { minTouch_ = gamePixels; }
  float minimumTouchTarget() const { return minTouch_; }
  /// A button or toggle and the area that presses reach it in.
  struct TouchTarget {
    const Component* widget;
    ScreenRect area;
    bool reachable;  ///< a press at the area's centre reaches it (nothing covers it there)
    bool clipped;    ///< partly scrolled out of its list's view
  };
  /// Every enabled button and toggle on an active object, in drawing order.
  std::vector<TouchTarget> TouchTargets() const;
  /// A press. True when the UI took it; then the world must not get it, nor its release.
  bool PointerDown(Vec2 gamePixel);
  /// The held pointer moved: press tint follows the pointer, scroll views drag. True while a
  /// press the UI took is held.
  bool PointerMove(Vec2 gamePixel);
  /// The release; clicks the pressed widget if the pointer is still over it and did not drag.
  /// True when the press had been the UI's.
  bool PointerUp(Vec2 gamePixel);
  /// Mouse wheel (positive notches: away from the user, towards the top of a list) over the
  /// point: scrolls the scroll view there. True when UI was under the point.
  bool Wheel(Vec2 gamePixel, float notches);
  /// Forgets a held press without a click (the app went to the background, a scene changed).
  void CancelPointer();
  bool pointerHeld() const { return down_; }

  // --- Layout -----------------------------------------------------------------------------
  /// An object's rectangle on screen (axis-aligned bounds); nullopt when it is under no canvas.
  /// A scripted press on a UI object goes to the centre of this.
  std::optional<ScreenRect> ScreenRectOf(const Object& object) const;

  // --- Canvases ---------------------------------------------------------------------------
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  /// The canvases drawn, bottom first: camera canvases (whose camera is on), then overlays,
  /// each kind by sortingOrder, then creation. Canvases inside another canvas are part of it.
  std::vector<Canvas*> DrawOrder() const;

  void DrawLayer(Painter& painter, const Camera* mainCamera) override;
  void ComponentRemoved(Component& c) override;

 private:
  void ResetPointer();

  /// A button's rectangle grown to the minimum touch target, inside CLIP.
  ScreenRect PressArea(const UiFrame& frame, const ScreenRect& clip) const;

  std::vector<Canvas*> canvases_;
  float minTouch_ = 0;
  Handle<Component> pressed_;
  Handle<ScrollView> scroll_;
  bool down_ = false;
  bool dragging_ = false;
  Vec2 pressAt_{0, 0};
  Vec2 lastAt_{0, 0};
};

}  // namespace eng
