// Set-up of the menu tests: the start-up services, a profile made to measure, the real menu scene.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/audio/audio_listener.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/storage/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/launch_settings.h"
#include "game/menu/buy_bird_popup.h"
#include "game/menu/campaign.h"
#include "game/menu/campaign_level.h"
#include "game/menu/menu.h"
#include "game/menu/menu_bird_selector.h"
#include "game/menu/rate_us.h"
#include "game/menu/settings_window.h"
#include "game/menu/ui_bird_data.h"
#include "game/play/timer.h"
#include "game/profile/data.h"
#include "game/profile/levels_data.h"
#include "game/services/ads_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/backend_manager.h"
#include "platform/ads/house_ad_overlay.h"
#include "platform/ads/house_ads.h"
#include "tests/engine/storage_scratch_dir.h"
#include "tests/game/backend_test_support.h"
#include "tests/game/ui_driving.h"

namespace menu_test {

constexpr double kDt = ui_test::kDt;

/// Stars per level, from level 1; the levels after the list have none.
using Stars = std::vector<int>;
/// One star on each of levels 1 to N.
inline Stars StarsUpTo(int n) {
  return Stars(static_cast<std::size_t>(n), 1);
}

/// A run of the game up to the menu: the start-up services (profile, timer, audio, ads, a
/// scripted backend that records statistics), the profile shaped by the test, then the real
/// menu scene from the content. Level scenes named in `fakeLevels` exist as empty scenes; those
/// named in `missingLevels` are not there, as if their files were never shipped.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::DataDir::SetCurrent(dir.path().string());
    setup = std::make_unique<skybird::EngineSetup>(world, content, true);
    world.MakeCurrent();
    eng::SceneLoader real = content.MakeSceneLoader();
    world.SetSceneLoader(
        {[this, real](const std::string& n) {
           return missingLevels.count(n) == 0 && (fakeLevels.count(n) > 0 || real.has(n));
         },
         [this, real](eng::World& w, const std::string& n) {
           return missingLevels.count(n) == 0 && (fakeLevels.count(n) > 0 || real.build(w, n));
         }});
    auto backend = std::make_unique<skybird_test::ScriptedBackend>(world);
    record = backend->record;
    skybird::platform::BackendClient::InstallShared(std::move(backend));
    Ads(skybird::platform::HouseAdsSettings::Fill::Always);
    eng::Device::Reset();
    skybird::LaunchSettings::StartScene() = "Menu";
  }

  void TearDown() override {
    skybird::AdsManager::Reward.Clear();
    skybird::AdsManager::AdsFailed.Clear();
    skybird::AdsManager::OnAdsClosed.Clear();
    eng::AudioListener::SetVolume(1);
    eng::Device::Reset();
    skybird::platform::BackendClient::InstallShared(nullptr);
  }

  static void Ads(skybird::platform::HouseAdsSettings::Fill fill) {
    skybird::platform::HouseAdsSettings s;
    s.fill = fill;
    s.loadDelaySeconds = 0;
    skybird::platform::HouseAds::Get().SetSettings(s);
  }

  /// Starts the app: ENTRIES earlier starts stored (and the privacy notice dismissed unless
  /// noticeSeen is false), the services up, the profile loaded and
  /// shaped by EDIT, the interstitial cool-down over unless COOL_DOWN, then the menu shown.
  void Open(const std::function<void(skybird::Data&)>& edit = {}, bool coolDown = true,
            int entries = 0) {
    if (entries > 0) skybird::Data::Store().SetInt("Entries", entries);
    // The menu tests play a player who has read the first-start notice already.
    if (noticeSeen) skybird::Data::Store().SetInt("PrivacyNotice", 1);
    world.CreateObject("Timer")->AddComponent<skybird::Timer>();
    data = world.CreateObject("Data")->AddComponent<skybird::Data>();
    audio = Instantiate("AudioManager")->GetComponent<skybird::AudioManager>();
    ads = Instantiate("AdsManager")->GetComponent<skybird::AdsManager>();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(ads, nullptr);
    world.Frame(kDt);  // the services start; the ad manager starts its cool-down
    if (!coolDown) skybird::AdsManager::nextAdsTime = 0;
    data->StartGame();
    if (edit) edit(*data);
    world.CreateObject("BackendManager")->AddComponent<skybird::BackendManager>();
    for (int i = 0; i < 10 && !world.FindObjectOfType<skybird::Menu>(); ++i) world.Frame(kDt);
    ASSERT_EQ(world.activeSceneName(), "Menu");
    Find();
    Run(1);  // the glide and the first tweens are over
  }

  /// Loads the menu scene again, as coming back from a level does.
  void Reopen() {
    ASSERT_TRUE(world.LoadSceneNow("Menu"));
    Find();
    Run(1);
  }

  void Find() {
    menu = world.FindObjectOfType<skybird::Menu>();
    campaign = world.FindObjectOfType<skybird::Campaign>();
    selector = world.FindObjectOfType<skybird::MenuBirdSelector>();
    panel = world.FindObjectOfType<skybird::UIBirdData>();
    popup = world.FindObjectOfType<skybird::BuyBirdPopup>(true);
    rate = world.FindObjectOfType<skybird::RateUS>(true);
    settings = world.FindObjectOfType<skybird::SettingsWindow>(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(campaign, nullptr);
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(settings, nullptr);
  }

  static void SetStars(skybird::Data& d, const Stars& stars) {
    d.levelsData = skybird::MakeFreshLevels();
    for (std::size_t i = 0; i < stars.size(); ++i) d.levelsData.levelsData[i].starsCount = stars[i];
  }

  eng::Object* Instantiate(const std::string& name) {
    std::string error;
    eng::TemplateRef t = content.GetTemplate(name, error);
    EXPECT_TRUE(t) << error;
    return t ? world.Instantiate(t, nullptr) : nullptr;
  }

  void Run(double seconds) { ui_test::Run(world, seconds); }
  /// A real press and release on a UI object, a frame each.
  void Click(const std::string& path) { ui_test::Click(world, *setup, path); }
  skybird::platform::HouseAdOverlay* ShownAd() { return ui_test::ShownAd(world); }
  void WatchToEnd() { ui_test::WatchToEnd(world); }
  void SkipAd() { ui_test::SkipAd(world); }
  void LetLoadFail() { ui_test::LetLoadFail(world); }

  bool Active(const std::string& path) const {
    eng::Object* o = world.FindByPath(path);
    return o && o->activeInHierarchy();
  }
  template <class T>
  T* Get(const std::string& path) const {
    eng::Object* o = world.FindByPath(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  std::string TextAt(const std::string& path) const {
    auto* t = Get<eng::Text>(path);
    return t ? t->text : "<no label at " + path + ">";
  }
  skybird::CampaignLevel& Entry(int level) const { return *campaign->levels.at(level - 1); }
  /// The states of levels 1 to N: C closed, S selected, O opened.
  std::string States(int n) const {
    std::string s;
    for (int level = 1; level <= n; ++level)
      s += "CSO"[static_cast<int>(Entry(level).GetLevelState())];
    return s;
  }
  int StatisticsSent(const std::string& name, int value) const {
    int n = 0;
    for (const auto& request : record->statistics)
      for (const auto& stat : request.statistics)
        if (stat.name == name && stat.value == value) ++n;
    return n;
  }

  skybird_test::ScratchDir dir;
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<skybird::EngineSetup> setup;
  /// False: the profile has not dismissed the privacy notice (a first start).
  bool noticeSeen = true;
  std::set<std::string> fakeLevels;
  std::set<std::string> missingLevels;
  std::shared_ptr<skybird_test::ScriptedBackend::Record> record;

  skybird::Data* data = nullptr;
  skybird::AudioManager* audio = nullptr;
  skybird::AdsManager* ads = nullptr;
  skybird::Menu* menu = nullptr;
  skybird::Campaign* campaign = nullptr;
  skybird::MenuBirdSelector* selector = nullptr;
  skybird::UIBirdData* panel = nullptr;
  skybird::BuyBirdPopup* popup = nullptr;
  skybird::RateUS* rate = nullptr;
  skybird::SettingsWindow* settings = nullptr;
};

}  // namespace menu_test
