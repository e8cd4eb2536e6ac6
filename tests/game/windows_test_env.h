// Set-up of the in-level window tests: profile, services and a small level built in code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/engine_setup.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/storage/prefs_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/launch_settings.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/profile/data.h"
#include "game/profile/levels_data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"
#include "game/windows/continue_window.h"
#include "game/windows/free_for_ads.h"
#include "game/windows/level_window.h"
#include "platform/ads/house_ad_overlay.h"
#include "platform/ads/house_ads.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/ui_driving.h"

namespace windows_test {

/// Frame length of the tests: fine enough that real-time waits end within 0.01 s of their due.
constexpr double kDt = ui_test::kDt;

/// A run as the player meets it: the profile, the audio and ad managers of the start-up scene
/// (from their content templates), and level scenes built in code around the real window
/// templates. Any scene name starting with "Level" or "Beach" is such a level; "Menu" is an
/// empty scene. The bird hangs on a kinematic body, so its height is what a test sets.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::DataDir::SetCurrent(dir.path().string());
    setup = std::make_unique<skybird::EngineSetup>(world, content, true);
    world.MakeCurrent();
    world.SetSceneLoader({[this](const std::string& n) {
                            if (!onlyScenes.empty()) return onlyScenes.count(n) > 0;
                            return n == "Menu" || n == "Beach" || n.rfind("Level", 0) == 0;
                          },
                          [this](eng::World& w, const std::string& n) {
                            if (n != "Menu") BuildLevel(w);
                            return true;
                          }});
    Ads(skybird::platform::HouseAdsSettings::Fill::Always);

    data = world.CreateObject("Data")->AddComponent<skybird::Data>();
    // Loaded as at start-up: a fresh profile, then the (empty) menu scene with the next frame.
    skybird::LaunchSettings::StartScene() = "Menu";
    data->StartGame();
    world.Frame(0);
    data->levelsData = skybird::MakeFreshLevels();
    data->isSoundEnbled = 1;
    data->coins = 0;
    audio = Instantiate("AudioManager")->GetComponent<skybird::AudioManager>();
    ads = Instantiate("AdsManager")->GetComponent<skybird::AdsManager>();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(ads, nullptr);
    eng::Log::Clear();
  }

  void TearDown() override {
    // The hooks are process-wide; a test must not hand its handlers to the next one.
    skybird::AdsManager::Reward.Clear();
    skybird::AdsManager::AdsFailed.Clear();
    skybird::AdsManager::OnAdsClosed.Clear();
    eng::AudioListener::SetVolume(1);
  }

  /// Whether house advertisements load, and at once.
  static void Ads(skybird::platform::HouseAdsSettings::Fill fill) {
    skybird::platform::HouseAdsSettings s;
    s.fill = fill;
    s.loadDelaySeconds = 0;
    skybird::platform::HouseAds::Get().SetSettings(s);
  }

  eng::Object* Instantiate(const std::string& name, eng::Object* parent = nullptr) {
    std::string error;
    eng::TemplateRef t = content.GetTemplate(name, error);
    EXPECT_TRUE(t) << error;
    return t ? world.Instantiate(t, parent) : nullptr;
  }

  /// Loads a level scene; the level starts, then runs past the bird's count-down so that
  /// shots are allowed.
  void StartLevel(const std::string& scene, float birdY = 10) {
    birdHeight = birdY;
    ASSERT_TRUE(world.LoadSceneNow(scene));
    gc = skybird::GameController::Instance();
    ui = skybird::GameplayUI::Instance();
    bc = skybird::BirdController::Instance();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(bc, nullptr);
    result = ui->FinalWindow->GetComponent<skybird::LevelWindow>();
    offer = ui->ContinueWindow.get();
    freeShots = ui->AdsWindow.get();
    Run(2.5);
  }

  void Run(double seconds) { ui_test::Run(world, seconds); }
  /// A real press and release on a button of a window, a frame each.
  void Click(const std::string& path) { ui_test::Click(world, *setup, path); }
  skybird::platform::HouseAdOverlay* ShownAd() { return ui_test::ShownAd(world); }
  void WatchToEnd() { ui_test::WatchToEnd(world); }
  void SkipAd() { ui_test::SkipAd(world); }
  void LetLoadFail() { ui_test::LetLoadFail(world); }

  bool Active(const eng::Handle<eng::Object>& o) const { return o && o->activeInHierarchy(); }
  bool Active(const std::string& path) const {
    eng::Object* o = world.FindByPath(path);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const eng::Handle<eng::Text>& t) const { return t ? t->text : "<none>"; }
  std::string StoredLevels() const {
    return skybird::Data::Store().FindString("LevelsData").value_or("<none>");
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<skybird::EngineSetup> setup;
  float birdHeight = 10;
  /// When not empty, the only scenes that exist.
  std::set<std::string> onlyScenes;

  skybird::Data* data = nullptr;
  skybird::AudioManager* audio = nullptr;
  skybird::AdsManager* ads = nullptr;
  skybird::GameController* gc = nullptr;
  skybird::GameplayUI* ui = nullptr;
  skybird::BirdController* bc = nullptr;
  skybird::LevelWindow* result = nullptr;
  skybird::ContinueWindow* offer = nullptr;
  skybird::FreeForAds* freeShots = nullptr;

 private:
  /// Camera, HUD with the three windows, bird and press area, then the game controller, whose
  /// creation reads the scene name and pushes its first values into the HUD.
  void BuildLevel(eng::World& w) {
    eng::Object* cam = w.CreateObject("Main Camera");
    cam->setTag("MainCamera");
    cam->AddComponent<eng::Camera>();

    eng::Object* hud = w.CreateObjectForBuild("GameplayUI", nullptr);
    hud->AddComponent<eng::Canvas>();
    auto* hudUi = hud->AddComponent<skybird::GameplayUI>();
    w.FinishBuild(hud);
    eng::Object* finalWindow = Instantiate("windows/LevelWindow", hud);
    eng::Object* continueWindow = Instantiate("windows/ContinueWindow", hud);
    eng::Object* adsWindow = Instantiate("windows/FreeForAds", hud);
    // Named as the HUD names them, so paths read as in the game.
    finalWindow->setName("FinalWindow");
    continueWindow->setName("ContinueWindow");
    adsWindow->setName("AdsWindow");
    hudUi->FinalWindow = finalWindow;
    hudUi->ContinueWindow = continueWindow->GetComponent<skybird::ContinueWindow>();
    hudUi->AdsWindow = adsWindow->GetComponent<skybird::FreeForAds>();

    eng::Object* birdObject = w.CreateObjectForBuild("Bird", nullptr);
    birdObject->setTag("Player");
    birdObject->transform().setPosition({0, birdHeight, 0});
    auto* body = birdObject->AddComponent<eng::Rigidbody2D>();
    body->setBodyType(eng::Rigidbody2D::BodyType::Kinematic);
    auto* bird = birdObject->AddComponent<skybird::Bird>();
    w.FinishBuild(birdObject);

    eng::Object* press = w.CreateObjectForBuild("BirdController", nullptr);
    press->AddComponent<eng::BoxCollider2D>();
    press->AddComponent<skybird::BirdController>();
    w.FinishBuild(press);

    eng::Object* controller = w.CreateObjectForBuild("GameController", nullptr);
    auto* level = controller->AddComponent<skybird::GameController>();
    level->bird = bird;
    level->birdBody = body;
    w.FinishBuild(controller);
  }
};

}  // namespace windows_test
