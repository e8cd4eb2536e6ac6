// Advancing the animators of a world, in game or real time.
#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

void AnimatorSystem::Add(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end())
    animators_.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
  auto it = std::find(animators_.begin(), animators_.end(), animator);
  if (it == animators_.end()) return;
  // During a pass the list keeps its places; the hole goes when the pass ends.
  if (advancing_) {
    *it = nullptr;
    ++holes_;
  } else {
    animators_.erase(it);
  }
}

void AnimatorSystem::LateFrame(World& world) {
  const Time& t = world.time();
  // Real time is capped like game time, so a stall does not run a menu's loop for seconds.
  const float real = std::min(t.unscaledDeltaTime, Time::kMaxFrameTime);
  advancing_ = true;
  // Animators enabled by an event during the pass have not started yet; they begin next frame.
  const std::size_t n = animators_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (a && a->started_) a->Advance(a->realTime ? real : t.deltaTime);
  }
  advancing_ = false;
  if (holes_) {
    std::erase(animators_, nullptr);
    holes_ = 0;
  }
}

void AnimatorSystem::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) Log::Warning(text);
}

void AnimatorSystem::ComponentRemoved(Component& component) {
  if (auto* a = dynamic_cast<Animator*>(&component)) Remove(a);
}

}  // namespace eng
