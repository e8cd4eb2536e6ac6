// Easing curves that shape how a tween moves from its start to its end over its duration.
#pragma once

namespace eng {

/// The shape of a tween's progress over its duration. Every tween starts with kDefaultEase.
enum class Ease {
  Linear,     ///< constant speed
  InQuad,     ///< starts slow, ends fast
  OutQuad,    ///< starts fast, slows into the end; halfway in time is 0.75 of the way
  InOutQuad,  ///< slow at both ends
  OutBack,    ///< overshoots the end by about 10 % and settles back
};

/// The ease a tween has unless SetEase changes it.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for time fraction t in [0, 1]; 0 at 0 and 1 at 1 for every ease (OutBack
/// passes above 1 in between). t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);

}  // namespace eng
