// Component enable state, routines and delayed calls.
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}
World& Component::world() const {
  return object_->world();
}

// Walks from the component's own object up to the root, so a removal asked for on any ancestor
// counts for this component too.
bool Component::removalPending() const {
  if (removalAsked_ || removed_) return true;
  for (const Object* o = object_; o; o = o->parent())
    if (o->removalPending()) return true;
  return false;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

// The flag is stored before the object is looked at. On an inactive object, or one still being
// built, that is all that happens here and no hook runs from this call.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || object_->building_ || !object_->activeInHierarchy()) return;
  if (enabled)
    world().RunAwakeAndEnable(this);
  else
    world().RunDisable(this);
}

// Only the object's active state is tested, so a disabled component on an active object can still
// start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->activeInHierarchy()) {
    // An inactive object runs no routines; say so, as this is nearly always a content slip.
    Log::Warning("routine not started: '" + (object_ ? object_->name() : std::string("?")) +
                 "' is inactive");
    return {};
  }
  // Passing this as the owner is what lets StopAllRoutines find the routine again.
  return world().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
  if (handle) world().routines().Stop(handle);
}

void Component::StopAllRoutines() {
  world().routines().StopOwnedBy(this);
}

void Component::Invoke(const std::string& operation, float delay) {
  world().Invoke(this, operation, delay);
}

void Component::CancelInvoke() {
  world().CancelInvoke(this);
}

}  // namespace eng
