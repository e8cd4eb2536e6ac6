// Conversions between the engine's 3D placement and the physics' 2D positions and angles.
#pragma once

#include <box2d/b2_math.h>

#include <cmath>

#include "engine/core/math.h"

namespace eng::physics_math {

/// Turn about z, in radians, of a rotation: the z Euler angle of the engine's convention
/// (z, then x, then y), read without building the whole Euler triple. q need not be unit length.
inline float ZAngle(const Quat& q) {
  const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  return std::atan2(2 * (q.x * q.y + q.w * q.z), n - 2 * (q.x * q.x + q.z * q.z));
}

/// A pure turn about z.
inline Quat ZTurn(float radians) {
  return glm::angleAxis(radians, Vec3(0, 0, 1));
}

/// What is left of a rotation once its z turn is taken out (a flip about y, say), so a physics
/// angle can be written back without losing it: q == Tilt(q, ZAngle(q)) * ZTurn(ZAngle(q)).
inline Quat Tilt(const Quat& q, float zAngle) {
  return q * ZTurn(-zAngle);
}

inline b2Vec2 ToB2(const Vec2& v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

inline bool Finite(const Vec2& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace eng::physics_math
