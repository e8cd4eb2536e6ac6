// The sunglasses: a stronger kick, with a frozen camera zoom and a sound cue at pick-up.
#pragma once

#include "engine/core/math.h"
#include "game/world/bonus.h"

namespace skybird {

/// Multiplies the shot force by 1.5 while worn. The pick-up stops game time for a zoom of the
/// main camera (2 s in by 5 units, 0.5 s back out, in real time) and fades out the glow behind
/// the glasses; the end of the zoom sets the time scale to 1 whatever set it meanwhile.
class Glasses : public Bonus {
 public:
  /// The glow behind the glasses, faded out and removed at pick-up; optional.
  eng::Handle<eng::SpriteRenderer> BackGlow;
  /// The glow's colour at start; white without a glow.
  eng::Color startColor{1, 1, 1, 1};

  void Start() override;

  static void Describe(eng::TypeBuilder<Glasses>& t);

 protected:
  void OnCollision() override;
  void Destroy() override;

 private:
  /// Alpha 1.0, 0.9, ..., 0.1 every 0.03 s of real time, then the glow's object goes.
  eng::Routine GlowDisablng();
  /// Time scale 0; 20 x (size -0.25, 0.1 s) then 10 x (size +0.5, 0.05 s) in real time; time
  /// scale 1.
  eng::Routine CameraEffect();
};

}  // namespace skybird
