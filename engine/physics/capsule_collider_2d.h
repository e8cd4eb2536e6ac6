// A capsule-shaped trigger collider (a box with round ends).
#pragma once

#include "engine/physics/collider.h"

namespace eng {

/// A capsule filling `size`: its round ends have the diameter of the short side and lie along
/// `direction` (0 vertical, 1 horizontal). When the long side is not longer than the short one
/// it is a circle. Box2D has no capsule in 2.4, so this is an 8-point polygon that keeps the
/// capsule's full width and length exactly (its ends are flat across the tip).
class CapsuleCollider2D : public Collider {
 public:
  enum Direction { kVertical = 0, kHorizontal = 1 };

  Vec2 size() const { return size_; }
  /// Width and height, each >= 0 (default 0.5 x 1).
  void setSize(Vec2 size);
  int direction() const { return direction_; }
  /// 0 vertical or 1 horizontal; any other value is logged and read as vertical.
  void setDirection(int direction);

 protected:
  void BuildShape(Vec2 absScale, ColliderShape& out) const override;

 private:
  Vec2 size_{0.5f, 1};
  int direction_ = kVertical;
};

}  // namespace eng
