// Transform maths through the parent chain.
#include "engine/core/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"

namespace eng {

namespace {
const Transform* ParentOf(const Transform& t) {
  Object* p = t.object().parent();
  return p ? &p->transform() : nullptr;
}
}  // namespace

Vec3 Transform::localEulerAngles() const {
  return EulerDegreesFromQuat(localRotation_);
}
void Transform::setLocalEulerAngles(const Vec3& d) {
  localRotation_ = QuatFromEulerDegrees(d);
}

Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m = m * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorld() const {
  const Transform* p = ParentOf(*this);
  return p ? p->localToWorld() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
  const Transform* p = ParentOf(*this);
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = ParentOf(*this);
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = ParentOf(*this);
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = ParentOf(*this);
  localRotation_ = p ? glm::inverse(p->rotation()) * world : world;
}

Vec3 Transform::eulerAngles() const {
  return EulerDegreesFromQuat(rotation());
}
void Transform::setEulerAngles(const Vec3& d) {
  setRotation(QuatFromEulerDegrees(d));
}

Vec3 Transform::lossyScale() const {
  const Transform* p = ParentOf(*this);
  return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Mat4 m = localToWorld();
  // A parent shrunk to nothing (a scale tween to 0) has no inverse; keep the offset unscaled.
  if (std::abs(glm::determinant(m)) < 1e-12f) return world - Vec3(m[3]);
  return Vec3(glm::inverse(m) * glm::vec4(world, 1.0f));
}

}  // namespace eng
