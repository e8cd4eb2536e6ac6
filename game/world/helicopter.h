// A helicopter: a placed obstacle with spinning rotors and a three-hit crash.
#pragma once

#include "game/world/barrier.h"

namespace skybird {

/// Hangs where the level puts it (it does not travel). Its hits pay 5, then 10, then 25
/// points and 5 shots with the crash; later hits pay nothing.
class Helicopter : public Barrier {
 public:
  /// Rotor parts, each optional: the main rotor and a second blade turn about local y, the
  /// tail rotor about local x.
  eng::Handle<eng::Object> Rotor;
  eng::Handle<eng::Object> RotorBack;
  eng::Handle<eng::Object> Rotor1;
  /// Damage effects, inactive in the template, switched on by the first and second hit.
  eng::Handle<eng::Object> particle1;
  eng::Handle<eng::Object> particle2;
  /// Hits taken so far.
  int shitsCount = 0;

  /// The base start step, then the animation controller of the helicopter's own object.
  void Start() override;
  void Shit() override;
  void Update() override;
  void CheckContent(std::vector<std::string>& problems) const override;

  static void Describe(eng::TypeBuilder<Helicopter>& t);
};

}  // namespace skybird
