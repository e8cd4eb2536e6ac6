// Shared set-up of the sky obstacle tests: the HUD tests' headless world with a bird, a game
// controller, the play clock, and obstacles made in code.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "game/play/timer.h"
#include "game/world/barrier.h"
#include "tests/game/hud_test_env.h"

namespace world_test {

/// A bird at the origin, a game controller without a HUD (its pop-ups are the real ones), the
/// run's play clock, and helpers to make obstacles and bring them into touch with the bird.
class Level {
 public:
  Level() {
    env.MakeCamera();
    bird = env.MakeBird({0, 0, 0});
    gc = env.MakeController(bird, /*withHud=*/false);
    env.world.CreateObject("Timer")->AddComponent<skybird::Timer>();
    env.Frames(1);
  }

  /// An obstacle of type T with a 1 x 1 trigger, tagged "Fly", out of the bird's way.
  template <class T>
  T* Make(const std::string& name = "Obstacle", eng::Vec3 at = {30, 30, 0}) {
    eng::Object* o = env.world.CreateObject(name);
    o->SetActive(false);  // fields first, as content sets them before any hook runs
    o->setTag("Fly");
    o->transform().setPosition(at);
    o->AddComponent<eng::BoxCollider2D>()->setSize({1, 1});
    T* t = o->AddComponent<T>();
    return t;
  }
  /// Switches the object on and runs one frame, so its start step runs.
  void Start(eng::Component* c) {
    c->object().SetActive(true);
    env.Frames(1);
  }
  /// Runs frames until one more physics step has been taken (contacts are delivered then).
  void Step() {
    const auto steps = env.world.time().physicsSteps;
    for (int i = 0; i < 10 && env.world.time().physicsSteps == steps; ++i) env.Frames(1);
    EXPECT_GT(env.world.time().physicsSteps, steps) << "game time stands still";
  }
  /// Moves `o` onto the bird and takes a physics step.
  void MoveOntoBird(eng::Object& o) {
    o.transform().setPosition(bird->transform().position());
    Step();
  }
  void MoveAway(eng::Object& o) {
    o.transform().setPosition({30, 30, 0});
    Step();
  }

  /// An animation controller made from JSON text, set on a new Animator of `o`.
  eng::Animator* AnimatorWith(eng::Object& o, const std::string& json) {
    std::string error;
    auto controller = eng::AnimatorController::Parse(json, "test", error);
    EXPECT_TRUE(controller) << error;
    auto* a = o.AddComponent<eng::Animator>();
    a->SetController({"test", controller});
    return a;
  }

  /// Diagnostic lines that contain `part`.
  static int LogCount(const std::string& part) {
    int n = 0;
    for (const std::string& l : eng::Log::Lines()) n += l.find(part) != std::string::npos;
    return n;
  }

  hud_test::Env env;
  skybird::Bird* bird = nullptr;
  skybird::GameController* gc = nullptr;
};

/// A controller whose state follows the triggers of the obstacles: "Shit" and "Crush".
inline constexpr const char* kReactions = R"({
  "default": "Fly",
  "states": {"Fly": {"duration": 1, "loop": true}, "Hit": {"duration": 5},
             "Crash": {"duration": 5}},
  "transitions": [{"from": "any", "to": "Hit", "trigger": "Shit"},
                  {"from": "any", "to": "Crash", "trigger": "Crush"}]})";

}  // namespace world_test
