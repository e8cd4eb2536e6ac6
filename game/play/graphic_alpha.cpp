// Alpha-only fades of UI graphics, for animations.
#include "game/play/graphic_alpha.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace skybird {

// Holds one clamped opacity value and copies it into the graphic's colour on each write, so
// reading the property gives the held value and not the colour's current one.
void GraphicAlpha::Awake() {
  if (!graphic) graphic = object().GetComponent<eng::UiGraphic>();
}

void GraphicAlpha::setAlpha(float a) {
  // std::clamp would let a not-a-number through, so that case becomes fully opaque; 1.7 becomes 1
  // and -0.2 becomes 0.
  alpha_ = std::isnan(a) ? 1.0f : std::clamp(a, 0.0f, 1.0f);
  if (!graphic) graphic = object().GetComponent<eng::UiGraphic>();
  if (eng::UiGraphic* g = graphic.get()) g->color.a = alpha_;
}

void GraphicAlpha::Describe(eng::TypeBuilder<GraphicAlpha>& t) {
  t.field("graphic", &GraphicAlpha::graphic);
  t.property("alpha", &GraphicAlpha::alpha, &GraphicAlpha::setAlpha);
}

namespace {
const eng::TypeRegistration<GraphicAlpha> kReg("GraphicAlpha",
                                               [](auto& t) { GraphicAlpha::Describe(t); });
}  // namespace

}  // namespace skybird
