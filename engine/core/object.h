// Scene object: name, tag, active flag, transform, children and components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace eng {

class World;
struct TypeInfo;

/// A node of a scene. Objects are made and removed only through World; everything else keeps
/// Handle<Object> to them. An object is "active in the hierarchy" when it and all its parents
/// are active; only then do its components get hooks.
class Object : public Tracked {
 public:
  Object(World& world, std::string name);
  ~Object() override;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates; enable/disable hooks run at once through the subtree.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  /// Re-parents (nullptr: a root). With keepWorld the world placement stays as it was.
  void SetParent(Object* parent, bool keepWorld = true);
  /// First direct child of that name, or nullptr.
  Object* FindChild(const std::string& name) const;
  /// Path of names from the root, joined by "/".
  std::string path() const;

  /// True once the object was asked to be removed (it stays alive to the end of the frame).
  bool removalPending() const { return removalPending_; }
  /// True for objects kept across scene loads.
  bool survivesLoads() const;

  // --- Components ---------------------------------------------------------------------------
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), TypeInfoFor(typeid(T)), HooksDefinedBy<T>());
    return raw;
  }
  /// Adds a registered component type by name; nullptr if the name is unknown.
  Component* AddComponent(const std::string& typeName);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->removed()) return t;
    return nullptr;
  }
  /// Registered type name match (e.g. "Rigidbody2D").
  Component* GetComponent(const std::string& typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->removed()) out.push_back(t);
    return out;
  }
  /// Depth-first through this object and its children.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Object* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Object* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  /// This object or the nearest parent that has a T.
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class World;
  friend class Component;
  static const TypeInfo* TypeInfoFor(const std::type_info& type);
  void Attach(std::unique_ptr<Component> c, const TypeInfo* info, unsigned hooks);
  void RefreshActive(bool parentActive);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool removalPending_ = false;
  bool keepAcrossLoads_ = false;
  bool building_ = false;  // true while content fills it; hooks wait for World::FinishBuild
  Transform transform_{*this};
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
