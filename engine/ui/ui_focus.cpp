// Keyboard and pad focus: which widgets it may land on, moving it by the layout, pressing it,
// the back press, and the ring drawn around it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/render/painter.h"
#include "engine/ui/blocker.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_marks.h"
#include "engine/ui/ui_selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_walk.h"

namespace eng {

namespace {

// Focused widgets remembered, for going back when windows close.
constexpr std::size_t kHistory = 16;

bool Holds(const std::vector<UiSystem::Reach>& list, const UiSelectable* s) {
  return std::any_of(list.begin(), list.end(), [s](const auto& r) { return r.widget == s; });
}

// How far CANDIDATE lies from FROM going along DIR (a unit axis): the gap between the facing
// edges, and three times the gap across the way (0 when the two overlap across it), so that
// what lies straight ahead wins over what is nearer but off to the side. Infinity when it is not
// that way: behind, level with FROM, or further beside it than ahead.
float Distance(const ScreenRect& from, const ScreenRect& candidate, Vec2 dir) {
  const Vec2 d = candidate.center() - from.center();
  const float along = d.x * dir.x + d.y * dir.y;
  if (along <= 0.5f) return std::numeric_limits<float>::infinity();
  const bool horizontal = dir.x != 0;
  float edge, across, acrossCentre;
  if (horizontal) {
    edge = dir.x > 0 ? candidate.min.x - from.max.x : from.min.x - candidate.max.x;
    across = std::max({0.0f, candidate.min.y - from.max.y, from.min.y - candidate.max.y});
    acrossCentre = std::abs(d.y);
  } else {
    edge = dir.y > 0 ? candidate.min.y - from.max.y : from.min.y - candidate.max.y;
    across = std::max({0.0f, candidate.min.x - from.max.x, from.min.x - candidate.max.x});
    acrossCentre = std::abs(d.x);
  }
  // Beside rather than ahead (more than about 63 degrees off the way): not that way.
  if (2 * along < acrossCentre) return std::numeric_limits<float>::infinity();
  return std::max(edge, 0.0f) + 3 * across + 0.1f * acrossCentre;
}

// The four sides of a frame BAND pixels wide just outside RECT.
void Frame(Painter& painter, const ScreenRect& r, float band, Color color) {
  const Vec2 a = r.min - Vec2(band, band), b = r.max + Vec2(band, band);
  auto fill = [&](Vec2 lo, Vec2 hi) {
    painter.FillQuad({Vec2{lo.x, hi.y}, Vec2{hi.x, hi.y}, Vec2{hi.x, lo.y}, Vec2{lo.x, lo.y}},
                     color);
  };
  fill(a, {b.x, r.min.y});
  fill({a.x, r.max.y}, b);
  fill({a.x, r.min.y}, {r.min.x, r.max.y});
  fill({r.max.x, r.min.y}, {b.x, r.max.y});
}

}  // namespace

std::vector<UiSystem::Reach> UiSystem::Reachable(bool* blocked) const {
  std::vector<Reach> out;
  if (blocked) *blocked = false;
  for (Canvas* canvas : DrawOrder()) {
    ui_walk::Walk(*canvas, [&](const Object& o, const UiFrame& frame, const ScreenRect& clip) {
      for (const auto& comp : o.components()) {
        Component* c = comp.get();
        if (!c->enabled() || c->removed()) continue;
        if (dynamic_cast<Blocker*>(c)) {
          out.clear();  // a window on top: nothing drawn before it can be reached
          if (blocked) *blocked = true;
          continue;
        }
        auto* s = dynamic_cast<UiSelectable*>(c);
        if (!s) continue;
        const ScreenRect rect = frame.ScreenBounds();
        if (rect.empty()) continue;
        const bool seen = !clip.Intersect(rect).empty();
        const ScrollView* list = ui_walk::ScrollViewAround(*s);
        if (seen || list) out.push_back({s, rect, !seen, list});
      }
    });
  }
  return out;
}

bool UiSystem::WindowUp() const {
  bool blocked = false;
  Reachable(&blocked);
  return blocked;
}

std::vector<UiSystem::Reach> UiSystem::Candidates() const {
  std::vector<Reach> out = Reachable();
  std::erase_if(out,
                [](const Reach& r) { return !r.widget->interactable || !r.widget->navigable; });
  return out;
}

std::vector<UiSelectable*> UiSystem::FocusCandidates() const {
  std::vector<UiSelectable*> out;
  for (const Reach& r : Candidates()) out.push_back(r.widget);
  return out;
}

UiSelectable* UiSystem::ValidFocus(const std::vector<Reach>& candidates) {
  if (candidates.empty()) return nullptr;
  if (UiSelectable* f = focus_.get(); f && Holds(candidates, f)) return f;
  UiSelectable* next = nullptr;
  for (auto it = focusHistory_.rbegin(); it != focusHistory_.rend() && !next; ++it)
    if (UiSelectable* h = it->get(); h && Holds(candidates, h)) next = h;
  if (!next)
    for (const Reach& r : candidates)
      if (r.widget->object().GetComponent<DefaultFocus>()) {
        next = r.widget;
        break;
      }
  if (!next) next = candidates.front().widget;
  Focus(next);
  return next;
}

UiSelectable* UiSystem::focused() {
  return ValidFocus(Candidates());
}

void UiSystem::Focus(UiSelectable* s) {
  if (!s) return;
  if (UiSelectable* old = focus_.get(); old && old != s) {
    // The press under way stays with the widget it began on.
    std::erase_if(focusHistory_, [old](const auto& h) { return !h.get() || h.get() == old; });
    focusHistory_.emplace_back(old);
    if (focusHistory_.size() > kHistory) focusHistory_.erase(focusHistory_.begin());
  }
  focus_ = Handle<UiSelectable>(s);
  if (ScrollView* sv = ui_walk::ScrollViewAround(*s))
    if (const auto f = UiLayout::FrameOf(s->object())) sv->ScrollIntoView(f->ScreenBounds());
}

void UiSystem::SetFocusShown(bool shown) {
  focusShown_ = shown;
}

bool UiSystem::Navigate(Vec2 direction) {
  const std::vector<Reach> candidates = Candidates();
  UiSelectable* current = ValidFocus(candidates);
  if (!current) return false;
  if (!focusShown_) {
    focusShown_ = true;
    return true;
  }
  const Vec2 dir = std::abs(direction.x) >= std::abs(direction.y)
                       ? Vec2(direction.x > 0 ? 1.0f : -1.0f, 0.0f)
                       : Vec2(0.0f, direction.y > 0 ? 1.0f : -1.0f);
  if (dir.y == 0 && current->Step(dir.x > 0 ? 1 : -1)) return true;
  const auto from = std::find_if(candidates.begin(), candidates.end(),
                                 [current](const Reach& r) { return r.widget == current; });
  UiSelectable* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const Reach& r : candidates) {
    if (r.widget == current) continue;
    // A list scrolls by moving through it; from outside only what it shows can be reached.
    if (r.hidden && r.list != from->list) continue;
    const float d = Distance(from->rect, r.rect, dir);
    if (d < bestDistance) {
      bestDistance = d;
      best = r.widget;
    }
  }
  if (best) Focus(best);
  return true;
}

bool UiSystem::SubmitDown() {
  UiSelectable* s = ValidFocus(Candidates());
  if (!s) return false;
  if (!focusShown_) {
    focusShown_ = true;
    return true;
  }
  s->SetPressed(true);
  submitted_ = Handle<UiSelectable>(s);
  return true;
}

void UiSystem::SubmitUp() {
  UiSelectable* s = submitted_.get();
  submitted_.reset();
  if (!s) return;
  s->SetPressed(false);
  // Pressed, then covered by a window or made unusable meanwhile: no click.
  if (Holds(Candidates(), s)) s->Click();
}

bool UiSystem::Back() {
  UiSelectable* target = nullptr;
  for (const Reach& r : Reachable())
    if (r.widget->interactable && r.widget->object().GetComponent<BackClick>()) target = r.widget;
  if (!target) return false;
  target->Click();
  return true;
}

void UiSystem::LateFrame(World&) {
  // Windows open and close during the frame; the ring follows before the picture is drawn.
  if (focusShown_) ValidFocus(Candidates());
}

void UiSystem::DrawFocus(Painter& painter) {
  UiSelectable* s = focus_.get();
  if (!s || !s->isActiveAndEnabled()) return;
  const auto f = UiLayout::FrameOf(s->object());
  if (!f) return;
  const ScreenRect r = f->ScreenBounds();
  // The game's ink outline round a bright gold band, so it reads on sky, panels and buttons.
  constexpr Color kInk{0.18f, 0.13f, 0.25f, 1};
  constexpr Color kGold{1.0f, 0.82f, 0.2f, 1};
  const ScreenRect inner{r.min - Vec2(3, 3), r.max + Vec2(3, 3)};
  Frame(painter, inner, 2, kInk);
  const ScreenRect mid{inner.min - Vec2(2, 2), inner.max + Vec2(2, 2)};
  Frame(painter, mid, 5, kGold);
  const ScreenRect outer{mid.min - Vec2(5, 5), mid.max + Vec2(5, 5)};
  Frame(painter, outer, 2, kInk);
}

}  // namespace eng
