// A plane: a flying obstacle with a tilted hull, two propellers and a two-hit crash.
#pragma once

#include "game/world/flying.h"

namespace skybird {

/// Its hull tilts by the height curve it drew (index 1 and 2), its propellers turn, and it
/// crashes on the second hit, paying 5 then 25 points and 5 shots; later hits pay nothing.
class PlaneBarrier : public Flying {
 public:
  /// The hull, tilted about its local x axis at start.
  eng::Handle<eng::Object> body;
  /// The propellers, turned about their local y axes.
  eng::Handle<eng::Object> rotor1;
  eng::Handle<eng::Object> rotor2;
  /// Damage effects, inactive in the template, switched on by the first and second hit.
  eng::Handle<eng::Object> particle1;
  eng::Handle<eng::Object> particle2;
  /// Hits taken so far.
  int shitsCount = 0;

  /// Hull tilt of each curve index: -15 degrees for 1, +15 for 2, none otherwise.
  static float TiltFor(int curveIndex);

  void Start() override;
  void Shit() override;
  void Update() override;
  void CheckContent(std::vector<std::string>& problems) const override;

  static void Describe(eng::TypeBuilder<PlaneBarrier>& t);
};

}  // namespace skybird
