// The frame module that advances every enabled animator once per frame.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/subsystem.h"

namespace eng {

class Animator;

/// Advances animators in the late-frame phase: after every frame hook, routine and delayed
/// call, so their Play and SetTrigger calls land in the same frame, and events fire in a
/// fixed place of the frame rather than wherever an animator sits among the components.
class AnimatorSystem : public Subsystem {
 public:
  explicit AnimatorSystem(World&) {}

  /// An animator became active and enabled / stopped being so.
  void Add(Animator* animator);
  void Remove(Animator* animator);
  std::size_t count() const { return animators_.size() - holes_; }

  /// Logs a warning the first time this world sees that exact text.
  void WarnOnce(const std::string& text);

  void LateFrame(World& world) override;
  void ComponentRemoved(Component& component) override;

 private:
  std::vector<Animator*> animators_;  // nullptr where one left during a pass
  std::size_t holes_ = 0;
  bool advancing_ = false;
  std::unordered_set<std::string> warned_;
};

}  // namespace eng
