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
class Text;
class UiSelectable;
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
  /// A label drawn on screen now and the letter size it is drawn at.
  struct ShownText {
    const Text* text;
    float letterPixels;  ///< game pixels, best fit included
    ScreenRect area;     ///< its rectangle, game pixels
  };
  /// Every label with words on an active object whose picture shows in the view (not faded
  /// out, not scrolled out of its list), in drawing order: what a player is given to read.
  std::vector<ShownText> ShownTexts() const;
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

  // --- Keyboard and pad focus ----------------------------------------------------------
  // One widget at a time has the focus: arrows, the d-pad or a stick move it through the
  // widgets of the window on top, Enter, Space or the pad's south button press it. The ring
  // around it is drawn while the player steers by keys or a pad (focusShown), not after a
  // pointer press.

  /// The widgets focus may land on now, in drawing order: usable, navigable selectables on
  /// active objects, above the topmost active Blocker (the window on top), on screen or in a
  /// scroll view that can bring them there.
  std::vector<UiSelectable*> FocusCandidates() const;
  /// One step of the focus in DIRECTION (game pixels, y down: {0, -1} is up), to the nearest
  /// candidate that way by the layout; a focused widget that uses left and right (a slider)
  /// takes them instead. While the ring is hidden the first step only shows it. False when
  /// nothing can take the focus, so the input may go to the game instead.
  bool Navigate(Vec2 direction);
  /// A press of the focused widget begins (pressed tint) and ends with a click. The first
  /// press while the ring is hidden only shows it. False when nothing can take the focus.
  bool SubmitDown();
  void SubmitUp();
  /// Whether a window is up: an active Blocker covers what is drawn before it.
  bool WindowUp() const;
  /// A back press clicks the top window's BackClick button; false when it has none.
  bool Back();
  /// The focused widget, kept valid: when the focused one can no longer take the focus (its
  /// window closed, it became unusable) the focus goes to the one focused before it that can,
  /// else to the top window's DefaultFocus, else to its first candidate.
  UiSelectable* focused();
  /// Gives the focus to S (a candidate), bringing it into view in its scroll view.
  void Focus(UiSelectable* s);
  void SetFocusShown(bool shown);
  bool focusShown() const { return focusShown_; }
  void LateFrame(World& world) override;
  /// A widget the focus can reach and where it is on screen.
  struct Reach {
    UiSelectable* widget;
    ScreenRect rect;
    /// Out of its list's view: reached only by moving within that list.
    bool hidden = false;
    const ScrollView* list = nullptr;
  };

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

  /// A label with textures to make ahead (Text::Prepare): made at the start of the next
  /// picture, before anything is drawn.
  void AddPreparing(Text* text);

  void DrawLayer(Painter& painter, const Camera* mainCamera) override;
  void ComponentRemoved(Component& c) override;

 private:
  void ResetPointer();
  /// Selectables above the topmost active Blocker that are on screen or in a scroll view.
  std::vector<Reach> Reachable(bool* blocked = nullptr) const;
  std::vector<Reach> Candidates() const;
  UiSelectable* ValidFocus(const std::vector<Reach>& candidates);
  void DrawFocus(Painter& painter);

  /// A button's rectangle grown to the minimum touch target, inside CLIP.
  ScreenRect PressArea(const UiFrame& frame, const ScreenRect& clip) const;

  std::vector<Canvas*> canvases_;
  float minTouch_ = 0;
  std::vector<Handle<Text>> preparing_;
  Handle<Component> pressed_;
  Handle<ScrollView> scroll_;
  bool down_ = false;
  bool dragging_ = false;
  Vec2 pressAt_{0, 0};
  Vec2 lastAt_{0, 0};

  Handle<UiSelectable> focus_;
  /// Focused before, most recent last: where the focus goes back to when a window closes.
  std::vector<Handle<UiSelectable>> focusHistory_;
  Handle<UiSelectable> submitted_;
  bool focusShown_ = false;
};

}  // namespace eng
