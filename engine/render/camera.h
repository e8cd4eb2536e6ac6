// Orthographic 2D camera: what part of the world the game view shows.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

/// Looks at the world from its object's position, turned by the object's turn about z (the
/// game shakes it that way). The view is always the 16:9 game view, so the visible width
/// follows from the height. The main camera is the first active, enabled one.
class Camera : public Component {
 public:
  Camera();

  /// Half the visible height, world units (> 0; content that sets 0 or less gets the default).
  float orthographicSize = 5;
  /// Fills the view before the world is drawn; alpha is ignored.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  /// The first active, enabled camera of the world, or nullptr.
  static Camera* Main(const World& world);

  /// Game pixels per world unit at this size.
  float pixelsPerUnit() const;
  /// World to game pixels (x right, y down from the view's top-left); z is kept as the
  /// third value so callers can sort by depth. Orthographic: z does not move anything.
  Mat4 WorldToScreenMatrix() const;
  Vec2 WorldToScreen(const Vec3& world) const;
  /// A game pixel to the world point on the plane z = `z`.
  Vec3 ScreenToWorld(Vec2 gamePixel, float z = 0) const;

  void OnEnable() override;
  void OnDisable() override;

  std::uint64_t creationIndex() const { return creationIndex_; }

 private:
  std::uint64_t creationIndex_;
  // The last matrix made and what it was made from: labels that follow things on screen ask
  // for it many times a frame while the camera stays put.
  struct MadeFrom {
    Vec3 position{0, 0, 0};
    Quat rotation{0, 0, 0, 0};
    float pixelsPerUnit = 0;
  };
  mutable MadeFrom madeFrom_;
  mutable Mat4 worldToScreen_{1.0f};
};

}  // namespace eng
