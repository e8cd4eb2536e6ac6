// A tween handle looks its tween up afresh on every call, so it never holds a dangling pointer.
#include "engine/tween/tween_handle.h"

#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace eng {

// Every call goes through Find, which yields a tween only while its system lives and the tween is
// active; otherwise the call does nothing or reports false.
TweenHandle::TweenHandle(TweenSystem* system, std::uint64_t id)
    : system_(system), systemId_(system ? system->handleId() : HandleId{}), id_(id) {}

Tween* TweenHandle::Find() const {
  // The liveness test must come before system_ is dereferenced, because the raw pointer stays
  // non-null after the system is destroyed.
  if (!system_ || id_ == 0 || !Liveness::Alive(systemId_)) return nullptr;
  Tween* t = system_->Find(id_);
  return t && t->active() ? t : nullptr;
}

TweenHandle TweenHandle::SetLoops(int count) const {
  if (Tween* t = Find()) t->SetLoops(count);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (Tween* t = Find()) t->SetOnComplete(std::move(callback));
  return *this;
}

TweenHandle TweenHandle::SetRealTime(bool realTime) const {
  if (Tween* t = Find()) t->SetRealTime(realTime);
  return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (Tween* t = Find()) t->SetEase(ease);
  return *this;
}

void TweenHandle::Kill() const {
  if (Tween* t = Find()) t->Deactivate();
}

bool TweenHandle::IsActive() const {
  Tween* t = Find();
  // Find does not check the owner, so a tween still marked active whose owner has gone reads as
  // inactive here.
  return t && t->OwnerAlive();
}

}  // namespace eng
