// A round trigger collider.
#pragma once

#include "engine/physics/collider.h"

namespace eng {

/// A circle of `radius` centred on the offset; it grows with the larger of the object's x and y
/// scales (a circle cannot stretch).
class CircleCollider2D : public Collider {
 public:
  float radius() const { return radius_; }
  /// Radius in world units at scale 1, >= 0 (default 0.5).
  void setRadius(float radius);

 protected:
  void BuildShape(Vec2 absScale, ColliderShape& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace eng
