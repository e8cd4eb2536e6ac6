// Engine modules (physics, input, tweens, rendering, audio) plug into the frame through this.
#pragma once

namespace eng {

class World;
class Object;
class Component;

/// A module that takes part in the frame. Each hook is one phase of World::Frame; within a
/// phase, subsystems run in the order they were added.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Phase 1: route presses and releases, latch the back button, report background changes.
  virtual void PlatformEvents(World&) {}
  /// Phase 3, once per fixed step after the physics-step hooks: step and dispatch contacts.
  virtual void PhysicsStep(World&, float dt) { (void)dt; }
  /// Phase 5, after routines and delayed calls (tweens).
  virtual void LateFrame(World&) {}
  /// Phase 6.
  virtual void Render(World&) {}
  /// The app went to the background (true) or came back (false), before components hear it.
  virtual void AppBackground(World&, bool paused) { (void)paused; }
  /// A component is about to be removed (its OnDestroy has run); drop every pointer to it.
  virtual void ComponentRemoved(Component&) {}
};

}  // namespace eng
