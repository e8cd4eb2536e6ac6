// The replay of one attempt recording, and the process-wide state put back before each.
#include "app/attempt_replay.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/driver_host.h"
#include "app/engine_setup.h"
#include "app/script.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/between_frames.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/storage/durability.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/services/ads_manager.h"
#include "game/services/attempt_log.h"
#include "game/services/build_settings.h"
#include "platform/ads/house_ads.h"
#include "platform/backend/backend_client.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

/// Longest wait, in seconds of run time, for the recorded level to open in a replay.
constexpr double kVerifyOpenWait = 120;

/// Puts back what a run before this one in the process left in process-wide state, as a new
/// process has it: no latched device input, no queued service answers, no attempt under way,
/// the advertising cool-down and handlers of a first start, the services' clients made anew
/// for the next data folder, full volume.
void StartAsNewProcess() {
  eng::Device::Reset();
  eng::Log::Clear();
  eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
  dispatcher.SetDrainCap(std::nullopt);
  platform::BackendClient::InstallShared(nullptr);
  platform::GameServicesClient::InstallShared(nullptr);
  platform::HouseAds::Get().Restart();
  eng::BetweenFrames::WaitIdle(10.0);
  dispatcher.Discard();
  AttemptLog::Shared().Reset();
  AdsManager::nextAdsTime = 0;
  AdsManager::Reward.Clear();
  AdsManager::AdsFailed.Clear();
  AdsManager::OnAdsClosed.Clear();
  eng::AudioListener::SetVolume(1);
  eng::AudioListener::SetMusicVolume(1);
  eng::AudioListener::SetEffectsVolume(1);
  LaunchSettings::Fullscreen() = false;
}

/// After a replay's world is gone: the profile closed, the services' workers joined (their
/// files closed), nothing of the run left queued.
void EndReplay() {
  eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
  dispatcher.SetDrainCap(std::nullopt);
  eng::PrefsStore::Shared().CloseFile();
  platform::BackendClient::InstallShared(nullptr);
  platform::GameServicesClient::InstallShared(nullptr);
  platform::HouseAds::Get().WaitIdle();
  eng::BetweenFrames::WaitIdle(10.0);
  dispatcher.Discard();
}

}  // namespace

ReplayAnswer UnusableRecording(const std::string& reason) {
  return {{{"reason", reason}, {"verified", false}}, 2};
}

AttemptReplayer::AttemptReplayer(const std::string& contentDir)
    : contentDir_(contentDir), content_(contentDir) {
  // A replay's profile and the services' files are thrown away with its folder.
  eng::Durability::SetWaitForDisk(false);
}

ReplayAnswer AttemptReplayer::Replay(const AttemptRecording& rec, const std::string& dataDir,
                                     const std::string& dumpFile) {
  ReplayAnswer out;
  Json& answer = out.answer;
  answer = {{"scene", rec.scene}, {"claimedHeightKm", rec.claimedHeightKm}, {"heightKm", 0},
            {"frames", 0}};
  auto finish = [&](int code) {
    out.code = code;
    answer["verified"] = code == 0;
    return out;
  };
  if (!content_.HasScene(rec.scene) || rec.scene == "Boot" || rec.scene == "Menu") {
    answer["reason"] = "no level named '" + rec.scene + "'";
    return finish(2);
  }
  std::string error;
  {
    eng::PrefsStore store;
    if (!store.Open(eng::PrefsStore::DefaultPath(dataDir)) ||
        !store.ImportJson(ProfileFor(rec), error) || !store.Flush()) {
      answer["reason"] = "the replay's profile could not be written: " + error;
      return finish(2);
    }
  }
  StartAsNewProcess();
  const int code = Play(rec, dataDir, dumpFile, answer);
  EndReplay();
  return finish(code);
}

int AttemptReplayer::Play(const AttemptRecording& rec, const std::string& dataDir,
                          const std::string& dumpFile, Json& answer) {
  std::string error;

  eng::World world;
  world.random().Seed(1);  // the start-up scene's; the level reseeds from the recording
  world.SetSceneLoader(AttemptSceneLoader(content_.MakeSceneLoader()));
  AttemptLog::Shared().ReplayWith(rec.seed, rec.scene);
  eng::DataDir::SetCurrent(dataDir);
  BuildSettings::LoadCurrent(contentDir_);
  EngineSetup setup(world, content_,
                    SetupOptions{/*headless=*/true, /*pictures=*/false, &assets_});
  DriverHost host(world, setup, 1.0 / 60.0);
  LaunchSettings::StartScene() = rec.scene;
  const std::string first = content_.HasScene("Boot") ? "Boot" : rec.scene;
  if (!world.LoadSceneNow(first)) {
    answer["reason"] = "the start-up scene did not load";
    setup.Shutdown();
    return 2;
  }
  eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
  const AttemptLog& attempt = AttemptLog::Shared();
  auto levelOpen = [&] {
    return attempt.recording() && attempt.start().scene == rec.scene &&
           world.activeSceneName() == rec.scene;
  };
  while (!levelOpen() && host.runTime() < kVerifyOpenWait && !eng::Device::QuitRequested()) {
    eng::BetweenFrames::WaitIdle(10.0);
    host.Frame();
  }
  int code = 2;
  if (!levelOpen() || attempt.startFrame() != host.frames()) {
    answer["reason"] = "the level '" + rec.scene + "' did not open in the replay";
  } else if (attempt.start().bird != rec.bird || attempt.start().bullets != rec.bullets ||
             attempt.start().power != rec.power || attempt.start().hp != rec.hp) {
    answer["reason"] = "the recording's bird or upgrade levels are not ones the game has";
  } else {
    // The recording's steps from the level's first frame on, as a script replays them.
    const long long start = host.frames();
    Json steps = Json::array({{{"frame", start}, {"do", "launch"}, {"seed", rec.seed}}});
    for (Json step : rec.steps) {
      step["frame"] = step["frame"].get<long long>() + start;
      step.erase("hit");
      steps.push_back(std::move(step));
    }
    std::optional<Script> script = Script::FromJson(steps, error);
    if (!script) {
      answer["reason"] = "the recording's steps cannot be replayed: " + error;
    } else {
      host.replaying = true;
      int best = 0;
      const long long end = start + rec.endFrame;
      while (host.frames() < end && !eng::Device::QuitRequested()) {
        script->RunDue(host);
        eng::BetweenFrames::WaitIdle(10.0);
        host.Frame();
        const GameController* gc = GameController::Instance();
        if (gc && world.activeSceneName() == rec.scene) best = std::max(best, gc->attemptHeight);
      }
      answer["heightKm"] = best;
      answer["frames"] = host.frames() - start;
      // Where the attempt ended up, for a reviewer of a rejected claim (and a check that two
      // replays of one recording went the same way).
      if (const GameController* gc = GameController::Instance();
          gc && world.activeSceneName() == rec.scene) {
        answer["points"] = gc->points;
        answer["stars"] = gc->starsCount;
        answer["shotsLeft"] = gc->shotsCount;
        answer["endCause"] = gc->endCause;
        if (const Bird* bird = gc->bird.get()) {
          const eng::Vec3 at = bird->object().transform().position();
          answer["birdAt"] = {at.x, at.y};
        }
      }
      if (best >= rec.claimedHeightKm) {
        code = 0;
      } else {
        code = 1;
        answer["reason"] = "the replay reached " + std::to_string(best) + " km, not the " +
                           std::to_string(rec.claimedHeightKm) + " km claimed";
      }
    }
  }
  // The whole state the replay ended on, to compare builds and replays by.
  if (!dumpFile.empty() && !eng::WriteDump(world, host.runTime(), dumpFile)) {
    answer["reason"] = "the replay's state could not be written to " + dumpFile;
    code = 2;
  }
  dispatcher.SetDrainCap(std::nullopt);
  setup.Shutdown();
  return code;  // the world goes now, its objects' last hooks with it
}

}  // namespace skybird
