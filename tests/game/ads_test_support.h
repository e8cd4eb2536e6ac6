// Shared set-up of the advertisement tests: UI, timer, logged-in backend, the ad manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/render/render_loaders.h"
#include "engine/ui/ui_system.h"
#include "game/play/timer.h"
#include "game/services/ads_manager.h"
#include "game/services/backend_manager.h"
#include "game/services/build_settings.h"
#include "platform/ads/house_ad_overlay.h"
#include "platform/ads/house_ads.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/backend_test_support.h"

namespace ads_test {

using skybird::AdsManager;
using skybird::platform::HouseAdOverlay;
using skybird::platform::HouseAds;
using skybird::platform::HouseAdsSettings;

/// A window that asks for rewarded advertisements and writes what it hears into `heard`:
/// "reward", "failed", "closed", each prefixed with its name when it has one. Ask() follows
/// the hand-made protocol (three handlers of its own, removing themselves as the windows of
/// the game do); Request() goes through AdsManager::RequestRewarded.
class Window : public eng::Component {
 public:
  std::vector<std::string>* heard = nullptr;
  std::string name;
  std::vector<std::thread::id> threads;

  void Ask() {
    AdsManager::Reward.Add(this, &Window::Reward);
    AdsManager::AdsFailed.Add(this, &Window::OnFailAds);
    AdsManager::OnAdsClosed.Add(this, &Window::OnAdsClosed);
    AdsManager::Instance()->ShowRewardedAd();
  }
  bool Request() {
    return AdsManager::Instance()->RequestRewarded(*this, &Window::Reward, &Window::OnFailAds,
                                                   &Window::OnAdsClosed);
  }

  void Reward() {
    Hear("reward");
    AdsManager::Reward.Remove(this, &Window::Reward);
  }
  void OnAdsClosed() {
    Hear("closed");
    AdsManager::AdsFailed.Remove(this, &Window::OnFailAds);
    AdsManager::OnAdsClosed.Remove(this, &Window::OnAdsClosed);
  }
  void OnFailAds() {
    Hear("failed");
    AdsManager::Reward.Remove(this, &Window::Reward);
    AdsManager::AdsFailed.Remove(this, &Window::OnFailAds);
    AdsManager::OnAdsClosed.Remove(this, &Window::OnAdsClosed);
  }

 private:
  void Hear(const std::string& what) {
    threads.push_back(std::this_thread::get_id());
    if (heard) heard->push_back(name.empty() ? what : name + ":" + what);
  }
};

class AdsTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override {
    eng::Log::Clear();
    eng::MainThreadDispatcher::Get().Drain();
    eng::DataDir::SetCurrent(dir.path().string());
    skybird::BuildSettings build = skybird::BuildSettings::Defaults();
    build.interstitialUnitId = "test/interstitial";
    build.rewardedUnitId = "test/rewarded";
    skybird::BuildSettings::SetCurrent(build);
    SetFill("always");
    ClearStatics();

    world.EnsureSubsystem<eng::UiSystem>();
    eng::InstallRenderLoaders(world, content.dir());
    world.SetSceneLoader(scenes.Loader());
    auto client = std::make_unique<skybird_test::ScriptedBackend>(world);
    backend = client.get();
    skybird::platform::BackendClient::InstallShared(std::move(client));
  }

  void TearDown() override {
    HouseAds::Get().WaitIdle();
    eng::MainThreadDispatcher::Get().Drain();
    HouseAds::Get().SetOverlayTemplate(nullptr);
    HouseAds::Get().SetSettings(HouseAdsSettings{});
    ClearStatics();
    skybird::platform::BackendClient::InstallShared(nullptr);
    skybird::BuildSettings::SetCurrent(skybird::BuildSettings::Defaults());
  }

  static void ClearStatics() {
    AdsManager::Reward.Clear();
    AdsManager::AdsFailed.Clear();
    AdsManager::OnAdsClosed.Clear();
    AdsManager::nextAdsTime = 0;
  }

  /// Loads answer at once (no delay), filling as TEXT says ("always", "never", "0.5").
  static void SetFill(const std::string& text) {
    HouseAdsSettings s;
    s.loadDelaySeconds = 0;
    s.seed = 7;
    EXPECT_TRUE(s.ParseFill(text));
    HouseAds::Get().SetSettings(s);
  }

  /// The start-up objects the ad manager works with, created and started, logged in.
  void Boot() {
    timer = world.CreateObject("Timer")->AddComponent<skybird::Timer>();
    world.CreateObject("BackendManager")->AddComponent<skybird::BackendManager>();
    std::string error;
    eng::TemplateRef tmpl = content.GetTemplate("AdsManager", error);
    ASSERT_TRUE(tmpl) << error;
    eng::Object* root = world.Instantiate(tmpl);
    ASSERT_TRUE(root);
    ads = root->GetComponent<AdsManager>();
    ASSERT_TRUE(ads);
    world.Frame(0);    // the start hooks: the timer starts at 0, the cool-down at 100
    world.Frame(kDt);  // the login's answer
    ASSERT_TRUE(skybird::BackendManager::Instance()->isLoggedIn());
  }

  Window* MakeWindow(const std::string& name = "", eng::Object* parent = nullptr) {
    auto* w = world.CreateObject(name.empty() ? "Window" : name, parent)->AddComponent<Window>();
    w->heard = &heard;
    w->name = name;
    return w;
  }

  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  /// Lets every load started so far answer, and runs the frame that delivers the answers.
  void Answer() {
    HouseAds::Get().WaitIdle();
    world.Frame(kDt);
  }
  /// From a rewarded request to its overlay on screen: load answer, then the wait's frame.
  void UntilShown() {
    Answer();
    Frames(2);
  }

  HouseAdOverlay* Overlay() const { return world.FindObjectOfType<HouseAdOverlay>(); }
  bool FaderShown() const { return ads->faderGO && ads->faderGO->activeSelf(); }

  eng::UiSystem& ui() { return *world.subsystem<eng::UiSystem>(); }
  /// A press and release at the centre of O on screen.
  void Tap(const eng::Object& o) {
    auto rect = ui().ScreenRectOf(o);
    ASSERT_TRUE(rect) << o.path() << " is under no canvas";
    ui().PointerDown(rect->center());
    ui().PointerUp(rect->center());
  }
  eng::Object& Part(const std::string& name) {
    eng::Object* o = world.FindByPath("HouseAd/Panel/" + name);
    EXPECT_TRUE(o) << name;
    return *o;
  }

  /// Names of the statistics sent so far, in order.
  std::vector<std::string> Stats() const {
    std::vector<std::string> names;
    for (const auto& request : backend->record->statistics)
      for (const auto& s : request.statistics) names.push_back(s.name);
    return names;
  }

  skybird_test::ScratchDir dir;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  skybird_test::CountingScenes scenes{{"Menu", "Level1"}};
  eng::World world;
  skybird_test::ScriptedBackend* backend = nullptr;
  skybird::Timer* timer = nullptr;
  AdsManager* ads = nullptr;
  std::vector<std::string> heard;
};

}  // namespace ads_test
