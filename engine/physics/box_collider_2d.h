// A box-shaped trigger collider.
#pragma once

#include "engine/physics/collider.h"

namespace eng {

/// A rectangle of `size` (world units at scale 1) centred on the offset, turned with its object.
class BoxCollider2D : public Collider {
 public:
  Vec2 size() const { return size_; }
  /// Width and height, each >= 0 (default 1 x 1).
  void setSize(Vec2 size);

 protected:
  void BuildShape(Vec2 absScale, ColliderShape& out) const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace eng
