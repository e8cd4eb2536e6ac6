// Capsule collider outline and registration.
#include "engine/physics/capsule_collider_2d.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace eng {

void CapsuleCollider2D::setSize(Vec2 size) {
  size_ = {SafeSize(size.x, 0.5f, "size.x"), SafeSize(size.y, 1, "size.y")};
  ShapeChanged();
}

void CapsuleCollider2D::setDirection(int direction) {
  if (direction != kVertical && direction != kHorizontal) {
    Log::Warning("CapsuleCollider2D on '" + object().path() + "': direction " +
                 std::to_string(direction) +
                 " is neither 0 (vertical) nor 1 (horizontal); using 0");
    direction = kVertical;
  }
  direction_ = direction;
  ShapeChanged();
}

void CapsuleCollider2D::BuildShape(Vec2 absScale, ColliderShape& out) const {
  const float w = size_.x * absScale.x;
  const float h = size_.y * absScale.y;
  // Worked out for a vertical capsule; a horizontal one swaps x and y.
  const bool vertical = direction_ == kVertical;
  const float across = vertical ? w : h;
  const float along = vertical ? h : w;
  const float r = std::max(across * 0.5f, ColliderShape::kMinExtent);
  if (along <= across) {
    out.circle = true;
    out.radius = r;
    return;
  }
  // Straight sides from -half to +half; each end is closed by two points on the tangent at the
  // tip, at 30 degrees either side of the axis, so the full length and width are kept.
  const float half = std::max(along * 0.5f - r, ColliderShape::kMinExtent);
  const float a = r * 0.57735027f;  // tan(30 degrees)
  const Vec2 points[8] = {{r, -half}, {r, half},   {a, half + r},   {-a, half + r},
                          {-r, half}, {-r, -half}, {-a, -half - r}, {a, -half - r}};
  out.circle = false;
  out.count = 8;
  for (int i = 0; i < 8; ++i)
    out.vertices[i] = vertical ? points[i] : Vec2(points[i].y, -points[i].x);
}

namespace {
const TypeRegistration<CapsuleCollider2D> kReg("CapsuleCollider2D", [](auto& t) {
  CapsuleCollider2D::DescribeBase(t);
  t.property("size", &CapsuleCollider2D::size, &CapsuleCollider2D::setSize);
  t.property("direction", &CapsuleCollider2D::direction, &CapsuleCollider2D::setDirection);
});
}  // namespace

}  // namespace eng
