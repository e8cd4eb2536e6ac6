// Circle collider outline and registration.
#include "engine/physics/circle_collider_2d.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace eng {

// Supplies a circle outline from a radius; a new radius reshapes an existing fixture at once,
// otherwise it waits for Attach.
void CircleCollider2D::setRadius(float radius) {
  radius_ = SafeSize(radius, 0.5f, "radius");
  ShapeChanged();
}

void CircleCollider2D::BuildShape(Vec2 absScale, ColliderShape& out) const {
  out.circle = true;
  // Radius 0.5 at scale 2 x 3 gives 1.5; radius 0 gives 0.01.
  out.radius = std::max(radius_ * std::max(absScale.x, absScale.y), ColliderShape::kMinExtent);
}

namespace {
const TypeRegistration<CircleCollider2D> kReg("CircleCollider2D", [](auto& t) {
  CircleCollider2D::DescribeBase(t);
  t.property("radius", &CircleCollider2D::radius, &CircleCollider2D::setRadius);
});
}  // namespace

}  // namespace eng
