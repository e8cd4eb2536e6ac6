// Vector, quaternion and colour types of the engine, with the Euler-degree helpers.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA colour, each channel in [0,1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees, applied about z, then x, then y (the usual order for
/// a y-up game world: a 2D turn is a pure z angle).
Quat QuatFromEulerDegrees(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), of the same convention.
Vec3 EulerDegreesFromQuat(const Quat& q);
/// Angle in [0, 360).
float WrapDegrees(float degrees);

}  // namespace eng
