// Local and world placement of a scene object: position, quaternion rotation, scale.
#pragma once

#include "engine/core/math.h"

namespace eng {

class Object;

/// The placement of one Object. Local values are relative to the parent object's transform;
/// world values go through the whole parent chain. World units are the physics' metres.
///
/// World values are kept once worked out, until a local value of this transform or of one up
/// its parent chain changes, or the object moves to another parent: they are the very numbers
/// the chain gives, worked out once instead of on every call.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) {
    localRotation_ = q;
    Changed();
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed();
  }

  /// Local rotation as Euler degrees (z, then x, then y), each in [0, 360).
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(const Vec3& degrees);

  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const;
  void setEulerAngles(const Vec3& degrees);
  /// Product of the local scales up the chain (exact when no parent is turned).
  Vec3 lossyScale() const;

  /// Local-to-world matrix.
  Mat4 localToWorld() const;
  Mat4 localMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  /// Moves by a world-space offset.
  void Translate(const Vec3& worldOffset) { setPosition(position() + worldOffset); }
  /// Turns by Euler degrees about the local axes.
  void Rotate(const Vec3& degrees) {
    setLocalRotation(localRotation_ * QuatFromEulerDegrees(degrees));
  }

  Object& object() const { return owner_; }

  /// Drops the kept world values of this transform and of every one below it (the object moved
  /// to another parent).
  void ParentChanged() { Changed(); }

 private:
  // Which world values are kept. One kept here means it is kept all the way up the chain too,
  // as each is worked out from the parent's; so a transform that keeps none has children that
  // keep none either, and dropping stops there.
  enum Kept : unsigned char {
    kMatrix = 1,
    kPosition = 2,
    kRotation = 4,
    kScale = 8,
    kInverse = 16,
  };
  void Changed() {
    if (kept_) DropKept();
  }
  void DropKept();
  const Transform* parent() const;

  Object& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable unsigned char kept_ = 0;
  mutable Mat4 localToWorld_{1.0f};
  // The inverse of localToWorld_, kept for children placed in world space (a mover sets its
  // world position every frame); singular when the chain has a scale of nothing.
  mutable Mat4 worldToLocal_{1.0f};
  mutable bool singular_ = false;
  mutable Vec3 position_{0, 0, 0};
  mutable Quat rotation_{1, 0, 0, 0};
  mutable Vec3 lossyScale_{1, 1, 1};
};

}  // namespace eng
