// Shared set-up of the profile tests: a temporary data directory and a world on the real content.
#pragma once

#include <memory>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/profile/birds_data_so.h"
#include "game/profile/data.h"
#include "tests/engine/storage_scratch_dir.h"

namespace profile_test {

/// A data directory of its own and a world that loads scenes from the game's content. Restart
/// stands for quitting and starting the app again: a new world, the store read back from the
/// file (what was not flushed is gone).
class Env {
 public:
  Env() {
    eng::DataDir::SetCurrent(dir.path().string());
    skybird::LaunchSettings::StartScene() = "Menu";
    NewWorld();
    eng::Log::Clear();
  }
  ~Env() { world.reset(); }

  void NewWorld() {
    world.reset();
    world = std::make_unique<eng::World>();
    world->SetSceneLoader(content.MakeSceneLoader());
    skybird::InstallProfileLoaders(*world, content.dir());
  }

  void Restart() {
    NewWorld();
    eng::PrefsStore::Shared().Open(StorePath());
  }

  std::filesystem::path StorePath() const { return eng::PrefsStore::DefaultPath(dir.path()); }

  /// Writes keys into the store file as an earlier run would have left them.
  void Seed(const std::function<void(eng::PrefsStore&)>& fill) {
    eng::PrefsStore store;
    store.Open(StorePath());
    fill(store);
    store.Flush();
  }

  /// What the device holds now: the store file read by a store of its own.
  std::unique_ptr<eng::PrefsStore> OnDisk() const {
    auto store = std::make_unique<eng::PrefsStore>();
    store->Open(StorePath());
    return store;
  }

  /// The start-up object: created (so the start is counted), not yet loaded.
  skybird::Data* MakeData() { return world->CreateObject("Data")->AddComponent<skybird::Data>(); }

  /// A profile as StartGame leaves it.
  skybird::Data* StartedData() {
    skybird::Data* data = MakeData();
    data->StartGame();
    return data;
  }

  skybird_test::ScratchDir dir;
  eng::ContentLibrary content{SKYBIRD_TEST_CONTENT_DIR};
  std::unique_ptr<eng::World> world;
};

/// The text a fresh profile stores under "LevelsData", written out level by level.
inline std::string FreshLevelsText() {
  std::string text = "{\"levelsData\":[";
  for (int n = 1; n <= skybird::kCampaignLevelCount; ++n) {
    if (n > 1) text += ",";
    text += "{\"levelNumber\":" + std::to_string(n) + ",\"starsCount\":0}";
  }
  return text + "]}";
}

/// A stored level list of every campaign level, of which the first STARRED have stars.
inline std::string LevelsTextWithStars(int starred) {
  std::string text = "{\"levelsData\":[";
  for (int n = 1; n <= skybird::kCampaignLevelCount; ++n) {
    if (n > 1) text += ",";
    text += "{\"levelNumber\":" + std::to_string(n) +
            ",\"starsCount\":" + std::to_string(n <= starred ? 1 + n % 3 : 0) + "}";
  }
  return text + "]}";
}

inline const std::string kFreshBirdsText =
    "{\"birds\":[{\"isOpened\":true,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0},"
    "{\"isOpened\":false,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0},"
    "{\"isOpened\":false,\"HpValue\":0,\"shotsValue\":0,\"powerValue\":0}]}";

}  // namespace profile_test
