// Small builders shared by the UI tests: a canvas and anchored rectangles under it.
#pragma once

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace uitest {

struct RectSpec {
  eng::Vec2 anchorMin{0.5f, 0.5f};
  eng::Vec2 anchorMax{0.5f, 0.5f};
  eng::Vec2 pivot{0.5f, 0.5f};
  eng::Vec2 position{0, 0};
  eng::Vec2 size{100, 100};
};

inline eng::Object* AddRect(eng::World& world, const std::string& name, eng::Object* parent,
                            const RectSpec& layout) {
  eng::Object* o = world.CreateObject(name, parent);
  auto* r = o->AddComponent<eng::UiRect>();
  r->anchorMin = layout.anchorMin;
  r->anchorMax = layout.anchorMax;
  r->pivot = layout.pivot;
  r->anchoredPosition = layout.position;
  r->sizeDelta = layout.size;
  return o;
}

/// Anchors that stretch over the whole parent.
inline RectSpec Fill() {
  return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

inline eng::Canvas* AddCanvas(eng::World& world, const std::string& name = "Canvas") {
  return world.CreateObject(name)->AddComponent<eng::Canvas>();
}

}  // namespace uitest
