// Tween kinds as captured start/end values plus a writer, and the per-frame stepping pass.
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/shake_path.h"

namespace eng {

namespace {

float Lerp(float a, float b, float e) {
  return a + (b - a) * e;
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float e) {
  return a + (b - a) * e;
}
// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vec3 Snap(const Vec3& v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace

TweenSystem::TweenSystem(World&) {}

// Binary search, so it depends on tweens_ staying sorted by id. Returns null once the tween has
// been erased; one that ended during the current pass is still found.
Tween* TweenSystem::Find(std::uint64_t id) const {
  auto it = std::lower_bound(
      tweens_.begin(), tweens_.end(), id,
      [](const std::unique_ptr<Tween>& t, std::uint64_t v) { return t->id() < v; });
  return it != tweens_.end() && (*it)->id() == id ? it->get() : nullptr;
}

TweenHandle TweenSystem::Add(const Tracked* owner, float duration, Tween::Apply apply) {
  // The finite test also catches NaN, which a plain comparison with 0 would let through.
  if (!std::isfinite(duration) || duration < 0) {
    Log::Warning("tween: duration " + std::to_string(duration) +
                 " is not a length of time; using 0");
    duration = 0;
  }
  // Ids only grow and are appended, which keeps the list sorted for Find without a sort.
  const std::uint64_t id = nextId_++;
  tweens_.push_back(std::make_unique<Tween>(id, owner, duration, std::move(apply)));
  return TweenHandle(this, id);
}

std::size_t TweenSystem::activeCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->active(); }));
}

TweenHandle TweenSystem::MoveY(Object& target, float endY, float duration, bool snapping) {
  Object* o = &target;
  const float startY = target.transform().position().y;
  return Add(o, duration, [o, startY, endY, snapping](float t, Ease ease) {
    float y = Lerp(startY, endY, Evaluate(ease, t));
    if (snapping) y = std::round(y);
    // The position is read afresh at each step and only y replaced, so x and z changes made by
    // other code or tweens survive.
    Vec3 p = o->transform().position();
    p.y = y;
    o->transform().setPosition(p);
  });
}

TweenHandle TweenSystem::LocalMove(Object& target, const Vec3& end, float duration, bool snapping) {
  Object* o = &target;
  const Vec3 start = target.transform().localPosition();
  // All three axes are written from the captured start, so this overrides any other change to the
  // local position, unlike LocalMoveY.
  return Add(o, duration, [o, start, end, snapping](float t, Ease ease) {
    const Vec3 p = Lerp(start, end, Evaluate(ease, t));
    o->transform().setLocalPosition(snapping ? Snap(p) : p);
  });
}

TweenHandle TweenSystem::LocalMoveY(Object& target, float endY, float duration, bool snapping) {
  Object* o = &target;
  const float startY = target.transform().localPosition().y;
  return Add(o, duration, [o, startY, endY, snapping](float t, Ease ease) {
    float y = Lerp(startY, endY, Evaluate(ease, t));
    if (snapping) y = std::round(y);
    Vec3 p = o->transform().localPosition();
    p.y = y;
    o->transform().setLocalPosition(p);
  });
}

TweenHandle TweenSystem::Scale(Object& target, float endUniform, float duration) {
  Object* o = &target;
  const Vec3 start = target.transform().localScale();
  const Vec3 end(endUniform);
  return Add(o, duration, [o, start, end](float t, Ease ease) {
    o->transform().setLocalScale(Lerp(start, end, Evaluate(ease, t)));
  });
}

TweenHandle TweenSystem::LocalRotate(Object& target, const Vec3& endEulerDegrees, float duration) {
  Object* o = &target;
  const Quat start = target.transform().localRotation();
  const Quat end = QuatFromEulerDegrees(endEulerDegrees);
  return Add(o, duration, [o, start, end](float t, Ease ease) {
    // The last step bypasses ease and slerp, so the rotation lands on exactly the requested end
    // with no rounding left over.
    if (t >= 1) {
      o->transform().setLocalRotation(end);
      return;
    }
    // slerp takes the shorter arc; normalising keeps an overshooting ease a pure rotation.
    o->transform().setLocalRotation(glm::normalize(glm::slerp(start, end, Evaluate(ease, t))));
  });
}

TweenHandle TweenSystem::ShakeRotation(Object& target, float duration, const Vec3& strengthDegrees,
                                       int vibrato, float randomness, bool fadeOut) {
  Object* o = &target;
  const Quat start = target.transform().localRotation();
  // The path is built once, here, and shared by every copy of the writer. It draws from random_,
  // so the order in which shakes are made decides their draws.
  auto path = std::make_shared<const ShakePath>(duration, strengthDegrees, vibrato, randomness,
                                                fadeOut, random_);
  return Add(o, duration, [o, start, path](float t, Ease ease) {
    // The end is written as the start itself, not start times a zero turn, so no drift remains.
    o->transform().setLocalRotation(t >= 1 ? start
                                           : start * QuatFromEulerDegrees(path->Sample(t, ease)));
  });
}

TweenHandle TweenSystem::To(const Tracked* owner, std::function<float()> getter,
                            std::function<void(float)> setter, float end, float duration) {
  if (!getter || !setter) {
    Log::Warning("tween: a value tween needs both a getter and a setter; none started");
    return {};
  }
  const float start = getter();
  return Add(owner, duration, [setter = std::move(setter), start, end](float t, Ease ease) {
    setter(Lerp(start, end, Evaluate(ease, t)));
  });
}

TweenHandle TweenSystem::ToInt(const Tracked* owner, std::function<int()> getter,
                               std::function<void(int)> setter, int end, float duration) {
  if (!getter || !setter) {
    Log::Warning("tween: a value tween needs both a getter and a setter; none started");
    return {};
  }
  // Double holds every int exactly, while float would turn 16777217 into 16777216. Rounding is to
  // nearest with halves away from zero: from 0 to 5 at an eased 0.5 gives 2.5, written as 3.
  const double start = getter();
  return Add(owner, duration, [setter = std::move(setter), start, end](float t, Ease ease) {
    const double v = start + (static_cast<double>(end) - start) * Evaluate(ease, t);
    setter(static_cast<int>(std::lround(v)));
  });
}

void TweenSystem::LateFrame(World& world) {
  const Time& time = world.time();
  // Tweens started by callbacks during this pass are appended and wait for the next frame.
  // Ended tweens are only marked here: a writer or callback may be running the very tween
  // that ends, so nothing is freed until the pass is over.
  const std::size_t n = tweens_.size();
  // Indexing is needed because a callback may append and reallocate the vector. The Tween itself
  // sits behind a unique_ptr, so the raw pointer below stays valid.
  for (std::size_t i = 0; i < n; ++i) {
    Tween* tween = tweens_[i].get();
    if (!tween->active()) continue;
    // Must come before Advance: the transform writers hold a raw pointer to their target, which is
    // also the owner.
    if (!tween->OwnerAlive()) {
      tween->Deactivate();
      continue;
    }
    const float dt = tween->realTime() ? time.unscaledDeltaTime : time.deltaTime;
    const Tween::Step step = tween->Advance(dt);
    // The second active() test skips completion when the tween was ended while it was advancing.
    if (step == Tween::Step::Finished && tween->active()) {
      tween->Deactivate();
      if (auto done = tween->TakeOnComplete()) done();
    }
  }
  // Erasing keeps the order of the survivors, which both Find and the step order need.
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t->active(); });
}

}  // namespace eng
