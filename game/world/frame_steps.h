// How many 60 Hz frames one real frame stands for, for motions tuned per frame.
#pragma once

#include "engine/core/time.h"

namespace skybird {

/// Spins and other steps given "per frame" were tuned on a 60 Hz phone. They advance by their
/// per-frame amount times this factor, so a 144 Hz display shows the same speed as a 60 Hz
/// one; a run at 1/60 s frames gives exactly one step per frame. It follows real time, so
/// such motions go on while game time is stopped.
inline float FrameSteps(const eng::Time& time) {
  return time.unscaledDeltaTime * 60.0f;
}

}  // namespace skybird
