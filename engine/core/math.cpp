// Euler-degree conversions for the engine's quaternion rotations.
#include "engine/core/math.h"

#include <cmath>

namespace eng {

float WrapDegrees(float d) {
  float w = std::fmod(d, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  // Snap float noise near a full turn so 359.99999 reads as 0.
  if (360.0f - w < 1e-4f) w = 0;
  return w;
}

Quat QuatFromEulerDegrees(const Vec3& deg) {
  const Vec3 r = glm::radians(deg);
  // Most turns in a 2D game are about z alone: one sine and cosine instead of three, and the
  // same bits as the full product (whose zero parts come out as +0).
  if (r.x == 0 && r.y == 0) {
    const float half = r.z * 0.5f;
    return Quat(std::cos(half), 0.0f, 0.0f, std::sin(half));
  }
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerDegreesFromQuat(const Quat& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: y and z turn about the same axis; fold it all into y.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

}  // namespace eng
