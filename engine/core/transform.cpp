// Transform maths through the parent chain.
#include "engine/core/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"

namespace eng {

// Works out world placement by recursion up the parent chain and keeps each result under its own
// bit in kept_. World setters convert their value into the parent's space and go through the local
// setters, which drop the kept values here and below. Getters fill the kept values from const
// methods, so even reads write to shared state.
const Transform* Transform::parent() const {
  Object* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::DropKept() {
  // Cleared as a whole, because each kept value depends on the chain above; children that keep
  // nothing end the walk.
  kept_ = 0;
  for (Object* child : owner_.children()) child->transform().Changed();
}

Vec3 Transform::localEulerAngles() const {
  return EulerDegreesFromQuat(localRotation_);
}
void Transform::setLocalEulerAngles(const Vec3& d) {
  setLocalRotation(QuatFromEulerDegrees(d));
}

Mat4 Transform::localMatrix() const {
  // Points are scaled first, then turned, then moved: with scale 2 and position x = 1, local x = 3
  // becomes 7.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m = m * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorld() const {
  if (!(kept_ & kMatrix)) {
    const Transform* p = parent();
    localToWorld_ = p ? p->localToWorld() * localMatrix() : localMatrix();
    kept_ |= kMatrix;
  }
  return localToWorld_;
}

Vec3 Transform::position() const {
  if (!(kept_ & kPosition)) {
    const Transform* p = parent();
    position_ = p ? p->TransformPoint(localPosition_) : localPosition_;
    kept_ |= kPosition;
  }
  return position_;
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  // Under an unturned parent at x = 5 with scale 2, world x = 9 is stored as local x = 2.
  setLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  if (!(kept_ & kRotation)) {
    const Transform* p = parent();
    rotation_ = p ? p->rotation() * localRotation_ : localRotation_;
    kept_ |= kRotation;
  }
  return rotation_;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  // Undoes rotation(), where the parent's factor stands on the left, so its inverse must stand
  // there too.
  setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::eulerAngles() const {
  return EulerDegreesFromQuat(rotation());
}
void Transform::setEulerAngles(const Vec3& d) {
  setRotation(QuatFromEulerDegrees(d));
}

Vec3 Transform::lossyScale() const {
  if (!(kept_ & kScale)) {
    const Transform* p = parent();
    lossyScale_ = p ? p->lossyScale() * localScale_ : localScale_;
    kept_ |= kScale;
  }
  return lossyScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  if (!(kept_ & kInverse)) {
    // This call also fills localToWorld_, which the singular branch below reads directly.
    const Mat4 m = localToWorld();
    singular_ = std::abs(glm::determinant(m)) < 1e-12f;
    if (!singular_) worldToLocal_ = glm::inverse(m);
    kept_ |= kInverse;
  }
  // A parent shrunk to nothing (a scale tween to 0) has no inverse; keep the offset unscaled.
  if (singular_) return world - Vec3(localToWorld_[3]);
  return Vec3(worldToLocal_ * glm::vec4(world, 1.0f));
}

}  // namespace eng
