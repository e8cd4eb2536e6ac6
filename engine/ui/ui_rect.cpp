// Registration of the UI rectangle.
#include "engine/ui/ui_rect.h"

#include "engine/core/type_registry.h"

namespace eng {
namespace {

// Gives the type registry UiRect's name and the five fields from which UiLayout::ChildFrame works
// out an object's place in its parent.
const TypeRegistration<UiRect> kReg("UiRect", [](auto& t) {
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("anchoredPosition", &UiRect::anchoredPosition);
  t.field("sizeDelta", &UiRect::sizeDelta);
});

}  // namespace
}  // namespace eng
