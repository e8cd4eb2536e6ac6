// Shared set-up of the HUD tests: a headless world with every engine module on the real content,
// and the few level objects (camera, bird, game controller) the HUD and its pieces lean on.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/engine_setup.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/device/data_dir.h"
#include "engine/render/camera.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/profile/birds_data_so.h"
#include "tests/engine/storage_scratch_dir.h"

namespace hud_test {

/// Frame time of the tests: 1/64 s is exact in binary, so game-time sums do not drift.
constexpr double kDt = 1.0 / 64;

class Env {
 public:
  Env() {
    world.SetSceneLoader(content.MakeSceneLoader());
    world.MakeCurrent();
    eng::Log::Clear();
  }

  eng::TemplateRef Template(const std::string& name) {
    std::string error;
    eng::TemplateRef t = content.GetTemplate(name, error);
    EXPECT_TRUE(t) << error;
    return t;
  }
  eng::Object* Spawn(const std::string& name, eng::Object* parent = nullptr) {
    eng::TemplateRef t = Template(name);
    return t ? world.Instantiate(t, parent) : nullptr;
  }

  eng::Camera* MakeCamera(eng::Vec3 at = {0, 0, -10}, float size = 7) {
    eng::Object* o = world.CreateObject("Main Camera");
    o->transform().setPosition(at);
    auto* cam = o->AddComponent<eng::Camera>();
    cam->orthographicSize = size;
    return cam;
  }

  /// The player bird as the level holds it: tag "Player", a body without gravity, a trigger.
  skybird::Bird* MakeBird(eng::Vec3 at = {0, 0, 0}) {
    eng::Object* o = world.CreateObject("Bird");
    o->setTag("Player");
    o->transform().setPosition(at);
    auto* body = o->AddComponent<eng::Rigidbody2D>();
    body->setGravityScale(0);
    body->setMass(10);
    o->AddComponent<eng::CircleCollider2D>()->setRadius(0.42f);
    return o->AddComponent<skybird::Bird>();
  }

  /// A game controller on the real catalogue and pop-ups; with the HUD when `withHud`.
  skybird::GameController* MakeController(skybird::Bird* bird, bool withHud) {
    eng::Object* o = world.CreateObject("GameController");
    o->SetActive(false);  // fields first: its creation reads them
    auto* gc = o->AddComponent<skybird::GameController>();
    std::string error;
    gc->birdsData = world.assets().Get<skybird::BirdsDataSO>("birds", error);
    EXPECT_TRUE(gc->birdsData) << error;
    if (bird) {
      gc->bird = bird;
      gc->birdBody = bird->object().GetComponent<eng::Rigidbody2D>();
    }
    gc->scoreGO = Template("ScorePoints");
    gc->shotGO = Template("ShotPoints");
    if (withHud) gc->canvasTemplate = Template("GameplayUI");
    o->SetActive(true);
    return gc;
  }

  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  void Run(double seconds, double dt = kDt) {
    Frames(static_cast<int>(std::lround(seconds / dt)), dt);
  }

 private:
  // Before the engine set-up: it opens the preferences store in the current data folder.
  struct DataDirHere {
    explicit DataDirHere(const skybird_test::ScratchDir& d) {
      eng::DataDir::SetCurrent(d.path().string());
    }
  };

 public:
  skybird_test::ScratchDir dir;
  DataDirHere dataDirHere{dir};
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  skybird::EngineSetup setup{world, content, /*headless=*/true};
};

}  // namespace hud_test
