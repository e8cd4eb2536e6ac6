// Shared set-up of the ground character and scenery tests: the HUD tests' headless world with a
// bird and a game controller, and the shipped character templates made at a chosen place.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "game/play/character.h"
#include "tests/game/hud_test_env.h"

namespace ground_test {

/// Frame time of these tests: 1/64 s, so frames and 0.02 s physics steps do not line up.
constexpr double kDt = hud_test::kDt;

class Level {
 public:
  Level() {
    env.MakeCamera();
    bird = env.MakeBird({-10, 40, 0});
    gc = env.MakeController(bird, /*withHud=*/false);
    gc->birdData.maxShots = 100;  // room for the rewards the tests count
    env.Frames(1);
    gc->SetShotsCount(10);
  }

  /// The shipped template `name` made at (x, its own y).
  eng::Object* Make(const std::string& name, float x) {
    eng::Object* o = env.Spawn(name);
    if (o) {
      const eng::Vec3 p = o->transform().position();
      o->transform().setPosition({x, p.y, p.z});
    }
    return o;
  }
  template <class T = skybird::Character>
  T* MakeCharacter(const std::string& name, float x) {
    eng::Object* o = Make(name, x);
    T* c = o ? o->GetComponent<T>() : nullptr;
    env.Frames(1);  // its start step
    return c;
  }
  /// An object whose name marks it as a dropping, for the contact rule.
  eng::Object* Dropping() { return env.world.CreateObject("Bullet(Clone)"); }

  /// Runs frames until `n` more physics steps have been taken.
  void Steps(int n) {
    const auto until = env.world.time().physicsSteps + static_cast<unsigned>(n);
    while (env.world.time().physicsSteps < until) env.Frames(1);
  }
  int Count(const std::string& objectName) const {
    int n = 0;
    for (eng::Object* o : env.world.AllObjects())
      n += o->name() == objectName && !o->removalPending();
    return n;
  }

  hud_test::Env env;
  skybird::Bird* bird = nullptr;
  skybird::GameController* gc = nullptr;
};

}  // namespace ground_test
