// The clock of one tween: loops restart from the start values; the last one ends on the end values.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace eng {

Tween::Tween(std::uint64_t id, const Tracked* owner, float duration, Apply apply)
    : id_(id),
      ownerId_(owner ? owner->handleId() : HandleId{}),
      bound_(owner != nullptr),
      duration_(duration),
      apply_(std::move(apply)) {}

bool Tween::OwnerAlive() const {
  return !bound_ || Liveness::Alive(ownerId_);
}

std::function<void()> Tween::TakeOnComplete() {
  std::function<void()> out;
  out.swap(onComplete_);
  return out;
}

Tween::Step Tween::Advance(float dt) {
  if (dt <= 0 && stepped_ && duration_ > 0) return Step::Running;
  stepped_ = true;
  if (duration_ <= 0) {
    apply_(1, ease_);
    return loops_ == -1 ? Step::Running : Step::Finished;
  }
  elapsed_ += dt;
  if (elapsed_ >= duration_) {
    // A long frame may cover several loops; the time left over runs on into the next one.
    const auto whole = static_cast<std::int64_t>(std::floor(elapsed_ / duration_));
    if (loops_ != -1 && loopsDone_ + whole >= loops_) {
      elapsed_ = duration_;
      apply_(1, ease_);
      return Step::Finished;
    }
    if (loops_ != -1) loopsDone_ += whole;
    elapsed_ -= static_cast<double>(whole) * duration_;
  }
  apply_(static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0)), ease_);
  return Step::Running;
}

}  // namespace eng
