// Centred rows of UI objects.
#include "engine/ui/horizontal_layout.h"

#include <cmath>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

// Collects the active children that have a UiRect, adds up their scaled widths and the gaps, then
// walks left to right giving each its place.
const TypeRegistration<HorizontalLayout> kReg("HorizontalLayout", [](auto& t) {
  t.field("spacing", &HorizontalLayout::spacing);
});

}  // namespace

void HorizontalLayout::Arrange() {
  struct Item {
    UiRect* rect;
    float width;
  };
  std::vector<Item> row;
  for (Object* child : object().children()) {
    if (!child->activeSelf()) continue;
    UiRect* rect = child->GetComponent<UiRect>();
    if (!rect || rect->removed()) continue;
    row.push_back({rect, rect->sizeDelta.x * std::fabs(child->transform().localScale().x)});
  }
  if (row.empty()) return;
  float total = spacing * static_cast<float>(row.size() - 1);
  for (const Item& i : row) total += i.width;
  // Widths 100 and 60 with spacing 20 total 180, so left starts at -90; with pivots of 0.5 the
  // items land at -40 and 60.
  float left = -total / 2;
  for (const Item& i : row) {
    i.rect->anchoredPosition.x = left + i.width * i.rect->pivot.x;
    left += i.width + spacing;
  }
}

}  // namespace eng
