// Box collider outline and registration.
#include "engine/physics/box_collider_2d.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace eng {

// Supplies a centred four-corner outline from a width and height; a new size reaches an existing
// fixture at once, because ShapeChanged calls back into BuildShape.
void BoxCollider2D::setSize(Vec2 size) {
  size_ = {SafeSize(size.x, 1, "size.x"), SafeSize(size.y, 1, "size.y")};
  ShapeChanged();
}

void BoxCollider2D::BuildShape(Vec2 absScale, ColliderShape& out) const {
  // Half extents, as the corners lie either side of the centre: width 2 at scale 3 gives hx = 3,
  // width 0 gives 0.01.
  const float hx = std::max(size_.x * absScale.x * 0.5f, ColliderShape::kMinExtent);
  const float hy = std::max(size_.y * absScale.y * 0.5f, ColliderShape::kMinExtent);
  out.circle = false;
  out.count = 4;
  out.vertices[0] = {-hx, -hy};
  out.vertices[1] = {hx, -hy};
  out.vertices[2] = {hx, hy};
  out.vertices[3] = {-hx, hy};
}

namespace {
const TypeRegistration<BoxCollider2D> kReg("BoxCollider2D", [](auto& t) {
  BoxCollider2D::DescribeBase(t);
  t.property("size", &BoxCollider2D::size, &BoxCollider2D::setSize);
});
}  // namespace

}  // namespace eng
