// Draws a sprite at its object's place in the world.
#pragma once

#include <cstdint>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"

namespace eng {

class Camera;

/// A sprite drawn with the object's whole world transform: turns about x and y squash it
/// (orthographic view), negative scale mirrors it. Draw order: sortingOrder, then depth
/// (larger world z is farther and drawn first), then creation order.
class SpriteRenderer : public Component {
 public:
  SpriteRenderer();

  Asset<Sprite> sprite;
  /// Multiplies the picture; alpha 0 hides it.
  Color color{1, 1, 1, 1};
  /// Higher draws later (on top).
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
  /// World size to draw at instead of the sprite's own; (0, 0) keeps the sprite's.
  Vec2 size{0, 0};

  /// The size drawn at, world units before the transform.
  Vec2 drawSize() const;
  /// The four corners (see Quad) in game pixels through `camera`.
  Quad ScreenCorners(const Camera& camera) const;
  void Draw(Painter& painter, const Camera& camera) const;

  std::uint64_t creationIndex() const { return creationIndex_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t creationIndex_;
};

}  // namespace eng
