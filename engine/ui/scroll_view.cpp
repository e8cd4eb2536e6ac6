// Scrolling: content placement against the viewport, in screen space.
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

const TypeRegistration<ScrollView> kReg("ScrollView", [](auto& t) {
  t.field("viewport", &ScrollView::viewport);
  t.field("content", &ScrollView::content);
  t.field("scrollSensitivity", &ScrollView::scrollSensitivity);
  t.property("normalizedPosition", &ScrollView::normalizedPosition,
             &ScrollView::setNormalizedPosition);
  t.op("Scroll", &ScrollView::Scroll);
});

}  // namespace

const Object& ScrollView::viewportObject() const {
  if (const UiRect* v = viewport.get()) return v->object();
  return object();
}

std::optional<ScrollView::Span> ScrollView::Measure() const {
  const UiRect* c = content.get();
  if (!c || !c->object().parent()) return std::nullopt;
  const auto cf = UiLayout::FrameOf(c->object());
  const auto vf = UiLayout::FrameOf(viewportObject());
  const auto pf = UiLayout::FrameOf(*c->object().parent());
  if (!cf || !vf || !pf) return std::nullopt;
  const float ppu = pf->screenScale().y;
  if (ppu <= 0) return std::nullopt;
  const ScreenRect cb = cf->ScreenBounds(), vb = vf->ScreenBounds();
  return Span{cb.min.y, cb.max.y, vb.min.y, vb.max.y, ppu};
}

float ScrollView::normalizedPosition() const {
  if (pending_) return *pending_;
  const auto s = Measure();
  if (!s) return 1;
  if (s->range() <= 1e-4f) return 1;  // content no taller than the view: it rests at the top
  const float n = std::clamp((s->contentBottom - s->viewBottom) / s->range(), 0.0f, 1.0f);
  // Screen-space arithmetic leaves float noise; a list held at an end reads exactly 0 or 1.
  if (n < 1e-5f) return 0;
  if (n > 1 - 1e-5f) return 1;
  return n;
}

void ScrollView::setNormalizedPosition(float position) {
  const float n = std::isnan(position) ? 1 : std::clamp(position, 0.0f, 1.0f);
  const auto s = Measure();
  if (!s || !object().activeInHierarchy()) {
    pending_ = n;
    return;
  }
  pending_.reset();
  const float range = std::max(0.0f, s->range());
  MoveContent((s->viewBottom + n * range) - s->contentBottom);
}

void ScrollView::DragBy(float gamePixels) {
  MoveContent(gamePixels);
}

void ScrollView::Scroll(float notches) {
  const auto s = Measure();
  if (!s) return;
  // Wheel up shows what is above: the content moves down.
  MoveContent(notches * scrollSensitivity * s->pixelsPerUnit);
}

void ScrollView::ScrollIntoView(const ScreenRect& rect, float margin) {
  const auto s = Measure();
  if (!s) return;
  // Content moving down (positive) shows what is above.
  if (rect.min.y - margin < s->viewTop)
    MoveContent(s->viewTop - (rect.min.y - margin));
  else if (rect.max.y + margin > s->viewBottom)
    MoveContent(s->viewBottom - (rect.max.y + margin));
}

void ScrollView::MoveContent(float gamePixels) {
  UiRect* c = content.get();
  auto s = Measure();
  if (!c || !s) return;
  float move = gamePixels;
  if (s->range() <= 0) {
    move = s->viewTop - s->contentTop;  // too short to scroll: it rests at the top
  } else {
    const float bottomAfter = s->contentBottom + move;
    const float lowest = s->viewBottom;                // normalized 0
    const float highest = s->viewBottom + s->range();  // normalized 1
    move += std::clamp(bottomAfter, lowest, highest) - bottomAfter;
  }
  // Screen y grows downwards, canvas y upwards.
  c->anchoredPosition.y -= move / s->pixelsPerUnit;
}

void ScrollView::OnEnable() {
  if (pending_) setNormalizedPosition(*pending_);
}

}  // namespace eng
