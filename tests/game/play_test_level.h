// A small level built in code for the play tests: bird, press areas, camera, HUD, controller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/launch_settings.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/play/left_click.h"
#include "game/play/main_camera.h"
#include "game/play/shot_points.h"
#include "game/profile/birds_data_so.h"
#include "game/profile/data.h"
#include "game/windows/continue_window.h"
#include "tests/engine/storage_scratch_dir.h"

namespace play_test {

/// A template made in code: Build runs `make`, which fills objects made for building.
class CodeTemplate : public eng::Template {
 public:
  CodeTemplate(std::string name, std::function<eng::Object*(eng::World&, eng::Object*)> make)
      : name_(std::move(name)), make_(std::move(make)) {}
  const std::string& name() const override { return name_; }
  eng::Object* Build(eng::World& world, eng::Object* parent) const override {
    return make_(world, parent);
  }

 private:
  std::string name_;
  std::function<eng::Object*(eng::World&, eng::Object*)> make_;
};

/// The frame time of the play tests: exactly one physics step per frame.
constexpr double kStep = 0.02;
/// Mass and drag of the test bird (the content's own values are measured end to end).
constexpr float kBirdMass = 12;
constexpr float kBirdDrag = 0.5f;

/// One level attempt on the engine's headless set-up, with a profile of its own. Any scene
/// name loads the same level, so the name's level number can be checked.
class Level {
 public:
  Level() {
    eng::DataDir::SetCurrent(dir.path().string());
    eng::Device::Reset();
    setup = std::make_unique<skybird::EngineSetup>(world, content, /*headless=*/true);
    skybird::InstallProfileLoaders(world, content.dir());
    world.SetSceneLoader({[](const std::string&) { return true; },
                          [this](eng::World& w, const std::string&) { return Build(w); }});
    eng::Log::Clear();
  }
  ~Level() { setup->Shutdown(); }

  /// Makes the profile (bird `birdIndex`, no upgrades unless `upgrades` says) and loads the level
  /// as start-up does: the profile is loaded, then the start scene (here the level) opens.
  void Open(const std::string& scene = "Level3") {
    data = world.CreateObject("Data")->AddComponent<skybird::Data>();
    skybird::LaunchSettings::StartScene() = scene;
    data->StartGame();
    skybird::LaunchSettings::StartScene() = "Menu";
    data->birdsData.birds.assign(3, skybird::BirdDynamicData{true, 0, 0, 0});
    data->birdsData.birds[static_cast<std::size_t>(birdIndex)] = upgrades;
    data->birdsData.birds[static_cast<std::size_t>(birdIndex)].isOpened = true;
    data->selectedBirdIndex = birdIndex;
    data->coins = 0;
    world.Frame(0);  // the start scene loads at the end of this frame, with no time gone by
    ASSERT_EQ(world.activeSceneName(), scene);
    gc = skybird::GameController::Instance();
    bc = skybird::BirdController::Instance();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(bc, nullptr);
    world.Frame(kStep);  // start hooks: the count-down begins
  }

  /// Runs frames of kStep until `seconds` of real time have passed.
  void Run(double seconds) {
    for (long n = std::lround(seconds / kStep); n > 0; --n) world.Frame(kStep);
  }
  /// Through the count-down: shots are allowed from here on.
  void PastCountDown() {
    Run(2.5);
    ASSERT_TRUE(bc->isCanOpenFire);
  }

  /// Puts the bird at height `y`, at rest.
  void PlaceBird(float y) {
    body->MovePosition({birdObject->transform().position().x, y});
    body->setVelocity({0, 0});
  }

  /// A trigger collider tagged `tag`, switched off until Touch switches it on at the bird.
  eng::Object* Thing(const std::string& name, const std::string& tag) {
    eng::Object* o = world.CreateObject(name);
    o->setTag(tag);
    o->AddComponent<eng::BoxCollider2D>()->setSize({1, 1});
    o->SetActive(false);
    return o;
  }
  /// The bird meets `o`: switched on over the bird for one physics step, then off again.
  void Touch(eng::Object* o) {
    o->transform().setPosition(birdObject->transform().position());
    o->SetActive(true);
    const eng::Handle<eng::Object> still(o);
    world.Frame(kStep);
    if (still) o->SetActive(false);
  }

  void PressMain() { setup->PressObject(bc->object()); }
  void ReleaseMain() { setup->ReleaseObject(bc->object()); }

  /// Live droppings made by shots.
  int Droppings() const {
    int n = 0;
    for (eng::Object* o : world.AllObjects())
      if (o->name().find("Bullet") != std::string::npos && !o->removalPending()) ++n;
    return n;
  }
  /// Text of the newest ammunition pop-up ("" when none was made).
  std::string LastShotPopUp() const {
    std::string text;
    for (eng::Object* o : world.AllObjects())
      if (auto* p = o->GetComponent<skybird::ShotPoints>(); p && p->text) text = p->text->text;
    return text;
  }
  /// Diagnostic lines that are exactly `line`.
  static int LogCount(const std::string& line) {
    int n = 0;
    for (const std::string& l : eng::Log::Lines()) n += l == line;
    return n;
  }

  // Choices made before Open.
  int birdIndex = 0;
  skybird::BirdDynamicData upgrades{true, 0, 0, 0};

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<skybird::EngineSetup> setup;

  skybird::Data* data = nullptr;
  skybird::GameController* gc = nullptr;
  skybird::BirdController* bc = nullptr;
  skybird::Bird* bird = nullptr;
  eng::Object* birdObject = nullptr;
  eng::Rigidbody2D* body = nullptr;
  eng::Camera* camera = nullptr;
  skybird::MainCamera* mainCamera = nullptr;
  skybird::GameplayUI* ui = nullptr;
  eng::Object* finalWindow = nullptr;
  eng::Object* pauseWindow = nullptr;
  skybird::ContinueWindow* continueWindow = nullptr;
  eng::Image* damage = nullptr;

 private:
  bool Build(eng::World& w) {
    // The HUD with the pieces the rules reach: windows, pause window, damage image.
    eng::Object* hud = w.CreateObjectForBuild("GameplayUI", nullptr);
    hud->AddComponent<eng::Canvas>();
    ui = hud->AddComponent<skybird::GameplayUI>();
    finalWindow = w.CreateObjectForBuild("FinalWindow", hud);
    finalWindow->SetActive(false);
    pauseWindow = w.CreateObjectForBuild("PauseWindow", hud);
    pauseWindow->SetActive(false);
    eng::Object* cont = w.CreateObjectForBuild("ContinueWindow", hud);
    cont->SetActive(false);
    continueWindow = cont->AddComponent<skybird::ContinueWindow>();
    damage = w.CreateObjectForBuild("Damage", hud)->AddComponent<eng::Image>();
    damage->color = {1, 0, 0, 0};
    ui->FinalWindow = finalWindow;
    ui->pauseWind = pauseWindow;
    ui->ContinueWindow = continueWindow;
    ui->damageImg = damage;
    w.FinishBuild(hud);

    // The bird: body, trigger, three models with the game's animation, bonus anchors, flame.
    birdObject = w.CreateObjectForBuild("Bird", nullptr);
    birdObject->setTag("Player");
    birdObject->transform().setPosition({-6, 0, 0});
    body = birdObject->AddComponent<eng::Rigidbody2D>();
    body->setMass(kBirdMass);
    body->setLinearDrag(kBirdDrag);
    birdObject->AddComponent<eng::CircleCollider2D>()->setRadius(1);
    bird = birdObject->AddComponent<skybird::Bird>();
    for (int i = 0; i < 3; ++i) {
      eng::Object* model = w.CreateObjectForBuild("Model" + std::to_string(i), birdObject);
      std::string error;
      model->AddComponent<eng::Animator>()->SetController(
          w.assets().Get<eng::AnimatorController>("anims/bird_" + std::to_string(i), error));
      bird->birds.emplace_back(model);
      bird->body.emplace_back(w.CreateObjectForBuild("Body", model));
    }
    eng::Object* fire = w.CreateObjectForBuild("Fire", birdObject);
    w.FinishBuild(birdObject);

    // The camera carries both press areas, so they stay on screen as it follows the bird.
    eng::Object* cam = w.CreateObjectForBuild("Main Camera", nullptr);
    cam->transform().setPosition({0, 0, -10});
    camera = cam->AddComponent<eng::Camera>();
    camera->orthographicSize = 18;
    mainCamera = cam->AddComponent<skybird::MainCamera>();
    mainCamera->birdTransform = birdObject;
    eng::Object* right = w.CreateObjectForBuild("BirdController", cam);
    right->transform().setLocalPosition({16, 0, 5});
    right->AddComponent<eng::BoxCollider2D>()->setSize({32, 36});
    auto* controller = right->AddComponent<skybird::BirdController>();
    controller->bullet =
        std::make_shared<CodeTemplate>("Bullet", [](eng::World& tw, eng::Object* parent) {
          return tw.CreateObjectForBuild("Bullet", parent);
        });
    eng::Object* left = w.CreateObjectForBuild("LeftClick", cam);
    left->transform().setLocalPosition({-16, 0, 5});
    left->AddComponent<eng::BoxCollider2D>()->setSize({32, 36});
    left->AddComponent<skybird::LeftClick>();
    w.FinishBuild(cam);

    // The controller last, as a level file lists it: everything it reaches exists.
    eng::Object* gco = w.CreateObjectForBuild("GameController", nullptr);
    auto* controllerOfLevel = gco->AddComponent<skybird::GameController>();
    std::string error;
    controllerOfLevel->birdsData = w.assets().Get<skybird::BirdsDataSO>("birds", error);
    controllerOfLevel->bird = bird;
    controllerOfLevel->birdBody = body;
    controllerOfLevel->Fire = fire;
    controllerOfLevel->shotGO =
        std::make_shared<CodeTemplate>("ShotPoints", [](eng::World& tw, eng::Object* parent) {
          eng::Object* o = tw.CreateObjectForBuild("ShotPoints", parent);
          auto* label = tw.CreateObjectForBuild("Text", o)->AddComponent<eng::Text>();
          o->AddComponent<skybird::ShotPoints>()->text = label;
          return o;
        });
    w.FinishBuild(gco);
    return true;
  }
};

}  // namespace play_test
