// Canvas drawing, hit testing and pointer handling.
#include "engine/ui/ui_system.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render_system.h"
#include "engine/ui/blocker.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_selectable.h"
#include "engine/ui/ui_walk.h"

namespace eng {
using ui_walk::kWholeView;
using ui_walk::ScrollViewAround;
using ui_walk::Walk;

namespace {

/// Whether what an object draws lies wholly outside CLIP (half its size each way is kept for
/// what draws past its rectangle: shadows, overflowing text).
bool OutOfClip(const UiFrame& frame, const ScreenRect& clip) {
  ScreenRect r = frame.ScreenBounds();
  const Vec2 margin = r.size() * 0.5f;
  r.min -= margin;
  r.max += margin;
  return r.Intersect(clip).empty();
}

}  // namespace

UiSystem::UiSystem(World& world) {
  world.EnsureSubsystem<RenderSystem>().AddLayer(this);
}

// --- Canvases --------------------------------------------------------------------------------

void UiSystem::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
    canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
  std::erase(canvases_, canvas);
}

std::vector<Canvas*> UiSystem::DrawOrder() const {
  std::vector<Canvas*> withCamera, overlays;
  for (Canvas* c : canvases_) {
    if (UiLayout::CanvasOf(c->object()) != c) continue;  // drawn as part of an outer canvas
    // A canvas whose camera is switched off joins neither list, so it is not drawn and takes no
    // presses.
    if (Camera* cam = c->renderCamera.get()) {
      if (cam->isActiveAndEnabled()) withCamera.push_back(c);
    } else {
      overlays.push_back(c);
    }
  }
  auto byOrder = [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // std::sort does not preserve the order of equal elements, so the creation index settles ties
    // and keeps the stacking steady.
    return a->creationIndex() < b->creationIndex();
  };
  std::sort(withCamera.begin(), withCamera.end(), byOrder);
  std::sort(overlays.begin(), overlays.end(), byOrder);
  withCamera.insert(withCamera.end(), overlays.begin(), overlays.end());
  return withCamera;
}

void UiSystem::ComponentRemoved(Component& c) {
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) RemoveCanvas(canvas);
}

// --- Drawing ----------------------------------------------------------------------------------

void UiSystem::AddPreparing(Text* text) {
  for (const Handle<Text>& h : preparing_)
    if (h.get() == text) return;
  preparing_.emplace_back(text);
}

void UiSystem::DrawLayer(Painter& painter, const Camera*) {
  // A few prepared textures a picture: letters at a count-down's size take milliseconds each.
  constexpr int kPreparedPerPicture = 2;
  int budget = kPreparedPerPicture;
  std::vector<Handle<Text>> still;
  for (const Handle<Text>& h : preparing_) {
    Text* text = h.get();
    if (!text || !text->preparing()) continue;
    const std::optional<UiFrame> frame = UiLayout::FrameOf(text->object());
    const Canvas* canvas = UiLayout::CanvasOf(text->object());
    if (!frame || !canvas) continue;
    if (budget > 0)
      text->MakePrepared(painter, *frame,
                         UiLayout::CanvasFrame(*canvas).screenScale() * painter.outputScale(),
                         budget);
    if (text->preparing()) still.push_back(h);
  }
  preparing_ = std::move(still);
  // The layout lives in the game view: what lies outside it (a window waiting to slide in) is
  // not drawn on the wider sides of a wide screen. Backdrops reach there by themselves.
  painter.PushClip(kWholeView);
  for (Canvas* canvas : DrawOrder()) {
    // Widgets may tint a graphic on another object, so collect the tints first.
    std::vector<UiSelectable*> selectables;
    canvas->object().GetComponentsInChildren(selectables);
    std::unordered_map<const UiGraphic*, Color> tints;
    for (UiSelectable* s : selectables)
      if (s->enabled())
        if (const UiGraphic* g = s->tintedGraphic()) tints[g] = s->StateTint();

    Walk(*canvas, [&](const Object& o, const UiFrame& frame, const ScreenRect& clip) {
      const bool clipped = clip != kWholeView;
      // A list's entries scrolled out of its view draw nothing a player sees (most of the
      // menu's level map): they are not drawn at all.
      if (clipped && OutOfClip(frame, clip)) return;
      bool pushed = false;
      for (const auto& comp : o.components()) {
        const auto* g = dynamic_cast<const UiGraphic*>(comp.get());
        if (!g || !g->enabled() || g->removed()) continue;
        if (clipped && !pushed) {
          painter.PushClip(clip);
          pushed = true;
        }
        auto it = tints.find(g);
        g->Draw(painter, frame, it == tints.end() ? Color{1, 1, 1, 1} : it->second);
      }
      if (pushed) painter.PopClip();
    });
  }
  if (focusShown_) DrawFocus(painter);
  painter.PopClip();
}

// --- Hit testing and pointer -----------------------------------------------------------------

ScreenRect UiSystem::PressArea(const UiFrame& frame, const ScreenRect& clip) const {
  ScreenRect r = frame.ScreenBounds();
  const Vec2 grow = glm::max(Vec2(minTouch_, minTouch_) - r.size(), Vec2(0, 0)) * 0.5f;
  r.min -= grow;
  r.max += grow;
  return r.Intersect(clip);
}

Component* UiSystem::HitTest(Vec2 p) const {
  // The topmost component whose own rectangle holds the point, and the topmost button whose
  // grown press area does (a blocker drawn above it hides it), each with its place in the
  // drawing order.
  Component* top = nullptr;
  Component* near = nullptr;
  int order = 0, topOrder = -1, nearOrder = -1;
  for (Canvas* canvas : DrawOrder()) {
    Walk(*canvas, [&](const Object& o, const UiFrame& frame, const ScreenRect& clip) {
      for (const auto& comp : o.components()) {
        Component* c = comp.get();
        if (!c->enabled() || c->removed()) continue;
        ++order;
        if (dynamic_cast<Blocker*>(c)) {
          top = c;
          topOrder = order;
          near = nullptr;
        } else if (dynamic_cast<UiSelectable*>(c) || dynamic_cast<ScrollView*>(c)) {
          if (clip.Contains(p) && frame.Contains(p)) {
            top = c;
            topOrder = order;
          } else if (minTouch_ > 0 && dynamic_cast<UiSelectable*>(c) &&
                     PressArea(frame, clip).Contains(p)) {
            near = c;
            nearOrder = order;
          }
        }
      }
    });
  }
  // A button's own rectangle wins over another's grown area; a list or blocker under the
  // grown area does not.
  if (near && !dynamic_cast<UiSelectable*>(top) && nearOrder > topOrder) return near;
  return top;
}

std::vector<UiSystem::TouchTarget> UiSystem::TouchTargets() const {
  std::vector<TouchTarget> out;
  for (Canvas* canvas : DrawOrder()) {
    Walk(*canvas, [&](const Object& o, const UiFrame& frame, const ScreenRect& clip) {
      for (const auto& comp : o.components())
        if (comp->enabled() && !comp->removed() && dynamic_cast<UiSelectable*>(comp.get()))
          out.push_back({comp.get(), PressArea(frame, clip), false,
                         PressArea(frame, clip) != PressArea(frame, kWholeView)});
    });
  }
  for (TouchTarget& t : out) t.reachable = !t.area.empty() && HitTest(t.area.center()) == t.widget;
  return out;
}

std::vector<UiSystem::ShownText> UiSystem::ShownTexts() const {
  std::vector<ShownText> out;
  for (Canvas* canvas : DrawOrder()) {
    Walk(*canvas, [&](const Object& o, const UiFrame& frame, const ScreenRect& clip) {
      const Text* t = o.GetComponent<Text>();
      if (!t || !t->enabled() || t->removed() || t->text.empty() || t->color.a <= 0) return;
      const ScreenRect area = frame.ScreenBounds();
      if (area.Intersect(clip).empty()) return;
      out.push_back({t, t->DrawnLetterSize(t->text, frame), area});
    });
  }
  return out;
}

bool UiSystem::PointerDown(Vec2 p) {
  ResetPointer();
  Component* hit = HitTest(p);
  if (!hit) return false;
  down_ = true;
  pressed_ = Handle<Component>(hit);
  pressAt_ = lastAt_ = p;
  scroll_ = Handle<ScrollView>(ScrollViewAround(*hit));
  if (auto* s = dynamic_cast<UiSelectable*>(hit); s && s->interactable) {
    s->SetPressed(true);
    if (s->TakesDrag())
      if (const auto f = UiLayout::FrameOf(s->object())) s->DragTo(*f, p);
  }
  return true;
}

bool UiSystem::PointerMove(Vec2 p) {
  if (!down_) return false;
  if (auto* s = dynamic_cast<UiSelectable*>(pressed_.get()); s && s->TakesDrag()) {
    // A slider follows the pointer wherever it goes until the release, even in a list.
    if (const auto f = UiLayout::FrameOf(s->object()); f && s->interactable) s->DragTo(*f, p);
    return true;
  }
  if (ScrollView* sv = scroll_.get()) {
    if (!dragging_ && glm::length(p - pressAt_) >= kDragThreshold) {
      // From here on the press is the list's: the widget under it will not be clicked.
      dragging_ = true;
      if (auto* s = dynamic_cast<UiSelectable*>(pressed_.get())) s->SetPressed(false);
    }
    if (dragging_) {
      sv->DragBy(p.y - lastAt_.y);
      lastAt_ = p;
      return true;
    }
  }
  if (auto* s = dynamic_cast<UiSelectable*>(pressed_.get()))
    s->SetPressed(s->interactable && HitTest(p) == s);
  return true;
}

bool UiSystem::PointerUp(Vec2 p) {
  if (!down_) return false;
  // The target and the drag flag are copied out because ResetPointer clears them. Click comes
  // last, so whatever it sets off finds no press held.
  Component* target = pressed_.get();
  const bool dragged = dragging_;
  ResetPointer();
  if (auto* s = dynamic_cast<UiSelectable*>(target); s && !dragged && HitTest(p) == s) s->Click();
  return true;
}

bool UiSystem::Wheel(Vec2 p, float notches) {
  Component* hit = HitTest(p);
  if (!hit) return false;
  // Without a scroll view around the hit nothing scrolls, yet the wheel still counts as taken by
  // the UI.
  if (ScrollView* sv = ScrollViewAround(*hit)) sv->Scroll(notches);
  return true;
}

void UiSystem::CancelPointer() {
  ResetPointer();
}

void UiSystem::ResetPointer() {
  if (auto* s = dynamic_cast<UiSelectable*>(pressed_.get())) s->SetPressed(false);
  pressed_.reset();
  scroll_.reset();
  down_ = false;
  dragging_ = false;
}

std::optional<ScreenRect> UiSystem::ScreenRectOf(const Object& object) const {
  const auto f = UiLayout::FrameOf(object);
  if (!f) return std::nullopt;
  return f->ScreenBounds();
}

}  // namespace eng
