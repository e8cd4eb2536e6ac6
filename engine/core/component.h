// Base of every behaviour attached to a scene object, with the engine's hooks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace eng {

class Object;
class Transform;
class World;
class Collider;
struct TypeInfo;

/// A behaviour on an Object. The World calls the hooks below; a component never calls its own
/// hooks. All hooks run on the frame-loop thread and never overlap.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  /// Registered type of this component (nullptr for a type that was never registered).
  const TypeInfo* type() const { return type_; }

  bool enabled() const { return enabled_; }
  /// Enabling or disabling runs OnEnable / OnDisable at once when the object is active.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// True once the component has been taken out of the world (its object keeps it no more).
  bool removed() const { return removed_; }
  /// True from the moment World::Destroy asked for this component (or its object) to go.
  bool removalPending() const;
  /// True once the creation hook (Awake) has run.
  bool awoken() const { return awoken_; }
  /// True once Start has run.
  bool started() const { return started_; }

  // --- Hooks ----------------------------------------------------------------------------------
  /// Creation: once, the first time the object is active in the hierarchy (at once for an
  /// object made active), after every field of the scene or template has been set.
  virtual void Awake() {}
  /// Each time the component becomes active and enabled; right after Awake the first time.
  virtual void OnEnable() {}
  /// Once, before the first frame step of an active, enabled component (frame phase 2).
  virtual void Start() {}
  /// Every frame, game time (World::time().deltaTime).
  virtual void Update() {}
  /// Every fixed physics step of 0.02 s game time, before the physics world steps.
  virtual void FixedUpdate() {}
  /// A trigger collider of this object began to touch `other`; delivered after the step.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  /// Pointer press / release on this object's collider.
  virtual void OnPress() {}
  virtual void OnRelease() {}
  /// When the component stops being active and enabled, and before OnDestroy.
  virtual void OnDisable() {}
  /// Once, when the component or its object is removed (also at a scene load).
  virtual void OnDestroy() {}
  /// The app went to the background (true) or came back (false).
  virtual void OnAppBackground(bool paused) { (void)paused; }
  /// Content check (--check-content): called on a component filled from content but never
  /// woken or started. Appends one line per fault in the values content gave it, for faults
  /// that only the component's own rules can see (the checker adds file, object and type).
  /// Must change nothing.
  virtual void CheckContent(std::vector<std::string>& problems) const { (void)problems; }

  // --- Routines and delayed calls ---------------------------------------------------------------
  /// Starts a routine: it runs at once up to its first wait and ends with this component.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  /// Calls the registered operation `operation` after `delay` seconds of game time.
  void Invoke(const std::string& operation, float delay);
  void CancelInvoke();

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledHookRan_ = false;  // OnEnable ran without a matching OnDisable yet
  bool removed_ = false;
  bool removalAsked_ = false;
  bool destroyHookRan_ = false;
  std::size_t registryIndex_ = 0;  // place in the world's component list
};

}  // namespace eng
