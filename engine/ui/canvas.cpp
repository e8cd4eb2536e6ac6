// Canvas scaling and registration.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// Numbers canvases in creation order, works out their scale for a screen, and enters them in the
// world's UiSystem only while they are enabled.
std::uint64_t NextCreationIndex() {
  static std::uint64_t next = 0;
  return next++;
}

const TypeRegistration<Canvas> kReg("Canvas", [](auto& t) {
  t.field("renderCamera", &Canvas::renderCamera);
  t.field("sortingOrder", &Canvas::sortingOrder);
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
});

}  // namespace

Canvas::Canvas() : creationIndex_(NextCreationIndex()) {}

float Canvas::ScaleFor(Vec2 screen) const {
  // A floor of 1 keeps the divisions below away from zero.
  const Vec2 ref = glm::max(referenceResolution, Vec2(1, 1));
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending in log space keeps a half-way match fair to both axes.
  const float logW = std::log2(std::max(screen.x, 1.0f) / ref.x);
  const float logH = std::log2(std::max(screen.y, 1.0f) / ref.y);
  // A 3840 x 1080 screen with a 1920 x 1080 reference gives logs 1 and 0; match 0.5 yields 2^0.5,
  // about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

void Canvas::OnEnable() {
  world().EnsureSubsystem<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
  // Looks the module up without creating it, so disabling does nothing when there is none.
  if (auto* ui = world().subsystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace eng
