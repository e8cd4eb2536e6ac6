// Anchored layout.
#include "engine/ui/ui_layout.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace eng {

// Works out frames from the top down: CanvasFrame maps a centred canvas to the screen, ChildFrame
// places an object in its parent's frame, and FrameOf chains the two for a single object. At scale
// 2 a 1280 x 720 screen gives a 640 x 360 canvas, whose top-left (-320, 180) lands on pixel (0,
// 0).
UiFrame UiLayout::CanvasFrame(const Canvas& canvas, Vec2 screen) {
  const float scale = canvas.ScaleFor(screen);
  const Vec2 size = screen / scale;
  UiFrame f;
  f.toScreen = glm::translate(Mat4(1.0f), Vec3(screen * 0.5f, 0));
  f.toScreen = glm::scale(f.toScreen, Vec3(scale, -scale, 1));
  f.min = -size * 0.5f;
  f.max = size * 0.5f;
  return f;
}

UiFrame UiLayout::ChildFrame(const UiFrame& parent, const Object& child) {
  // An object without a rectangle fills its parent.
  Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, offset{0, 0}, sizeDelta{0, 0};
  if (const UiRect* r = child.GetComponent<UiRect>()) {
    anchorMin = r->anchorMin;
    anchorMax = r->anchorMax;
    pivot = r->pivot;
    offset = r->anchoredPosition;
    sizeDelta = r->sizeDelta;
  }
  const Vec2 psize = parent.size();
  const Vec2 aMin = parent.min + anchorMin * psize;
  const Vec2 aMax = parent.min + anchorMax * psize;
  const Vec2 size = (aMax - aMin) + sizeDelta;
  // Along x, in a parent spanning -200 to 200 with both anchors at 1, pivot 1, offset -10 and
  // sizeDelta 100, the pivot lands at 190 and the rectangle covers 90 to 190.
  const Vec2 pivotAt = aMin + pivot * (aMax - aMin) + offset;
  const Transform& t = child.transform();
  UiFrame f;
  // Translating to the pivot first makes the rotation and scale below act about it.
  f.toScreen = glm::translate(parent.toScreen, Vec3(pivotAt, 0) + t.localPosition());
  f.toScreen = f.toScreen * glm::mat4_cast(t.localRotation());
  f.toScreen = glm::scale(f.toScreen, t.localScale());
  f.min = -pivot * size;
  f.max = f.min + size;
  return f;
}

Canvas* UiLayout::CanvasOf(const Object& object) {
  Canvas* found = nullptr;
  for (const Object* o = &object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

std::optional<UiFrame> UiLayout::FrameOf(const Object& object, Vec2 screen) {
  Canvas* canvas = CanvasOf(object);
  if (!canvas) return std::nullopt;
  std::vector<const Object*> chain;
  // Each frame needs its parent's, so the upward path is collected here and replayed in reverse.
  for (const Object* o = &object; o != &canvas->object(); o = o->parent()) chain.push_back(o);
  UiFrame f = CanvasFrame(*canvas, screen);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = ChildFrame(f, **it);
  return f;
}

}  // namespace eng
