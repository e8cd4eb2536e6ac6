// Scene object hierarchy, activation and component attachment.
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {

// Maintains the object tree, the components each object owns, and the active state that flows from
// parent to child. SetActive and SetParent both end in RefreshActive, which recomputes that state
// down the subtree and notifies the world of components on objects whose state flips. While
// building_ is set, neither they nor Attach trigger this.
Object::Object(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Object::~Object() = default;

const TypeInfo* Object::TypeInfoFor(const std::type_info& type) {
  return TypeRegistry::Get().Find(std::type_index(type));
}

void Object::Attach(std::unique_ptr<Component> c, const TypeInfo* info, unsigned hooks) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->type_ = info;
  raw->hooks_ = hooks;
  components_.push_back(std::move(c));
  // Owner, type and hooks are filled in before the world sees the component, since its hooks may
  // run on the next line.
  world_.RegisterComponent(raw);
  if (!building_ && activeInHierarchy_) world_.RunAwakeAndEnable(raw);
}

Component* Object::AddComponent(const std::string& typeName) {
  const TypeInfo* info = TypeRegistry::Get().Find(typeName);
  if (!info) return nullptr;
  auto c = info->create();
  Component* raw = c.get();
  Attach(std::move(c), info, info->hooks);
  return raw;
}

Component* Object::GetComponent(const std::string& typeName) const {
  // A component without type info has no name to match, so it is passed over.
  for (auto& c : components_)
    if (c->type_ && c->type_->name == typeName && !c->removed()) return c.get();
  return nullptr;
}

bool Object::survivesLoads() const {
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  // Only the root's flag counts; one set on a child has no effect here.
  return root->keepAcrossLoads_;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (building_) return;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loops: a hook may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (now)
        world_.RunAwakeAndEnable(c);
      else
        world_.ComponentBecameInactive(c);
    }
  }
  // Children are visited even if this object did not flip; those whose own result is unchanged get
  // no hooks.
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->RefreshActive(activeInHierarchy_);
}

void Object::SetParent(Object* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Walks up from the new parent to refuse a cycle: with A/B, A.SetParent(B) visits B, then A, and
  // stops.
  for (Object* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Warning("cannot put '" + name_ + "' under its own child");
      return;
    }
  }
  // Taken before parent_ changes, so keepWorld can restore the placement under the new parent.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();

  auto& oldList = parent_ ? parent_->children_ : world_.roots_;
  std::erase(oldList, this);
  parent_ = parent;
  (parent_ ? parent_->children_ : world_.roots_).push_back(this);
  transform_.ParentChanged();

  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    // World scale 6 under a parent scaled 2 gives local 3; an axis where the parent is 0 keeps the
    // world value to avoid dividing by zero.
    const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1);
    transform_.setLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x,
                              ps.y != 0 ? scale.y / ps.y : scale.y,
                              ps.z != 0 ? scale.z / ps.z : scale.z});
  }
  if (!building_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Object* Object::FindChild(const std::string& name) const {
  for (Object* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

}  // namespace eng
