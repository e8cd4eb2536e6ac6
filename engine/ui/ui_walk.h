// Visiting a canvas tree in drawing order, shared by drawing, hit testing and focus.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/letterbox.h"
#include "engine/render/screen_rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_layout.h"

namespace eng::ui_walk {

inline const ScreenRect kWholeView{{0, 0}, {kGameViewWidth, kGameViewHeight}};

/// Visits a canvas tree in drawing order with each object's frame and the clip it is drawn
/// in. A scroll view's viewport clips everything below it.
template <class F>
void WalkTree(const Object& o, const UiFrame& frame, const ScreenRect& clip,
              std::vector<const Object*>& clippers, F& visit) {
  visit(o, frame, clip);
  if (const auto* sv = o.GetComponent<ScrollView>(); sv && sv->enabled())
    clippers.push_back(&sv->viewportObject());
  const bool clips = std::find(clippers.begin(), clippers.end(), &o) != clippers.end();
  const ScreenRect childClip = clips ? clip.Intersect(frame.ScreenBounds()) : clip;
  for (const Object* child : o.children())
    if (child->activeInHierarchy())
      WalkTree(*child, UiLayout::ChildFrame(frame, *child), childClip, clippers, visit);
}

template <class F>
void Walk(const Canvas& canvas, F&& visit) {
  std::vector<const Object*> clippers;
  WalkTree(canvas.object(), UiLayout::CanvasFrame(canvas), kWholeView, clippers, visit);
}

/// The active scroll view on the component's object or above it; nullptr when none.
inline ScrollView* ScrollViewAround(const Component& c) {
  for (const Object* o = &c.object(); o; o = o->parent())
    if (auto* sv = o->GetComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) return sv;
  return nullptr;
}

}  // namespace eng::ui_walk
