// The driver: reads the flags, sets up the engine and the game, and runs the frame loop
// (real time in a window, fixed steps headless), with scripts, dumps and screenshots.
#include "app/driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <vector>

#include "app/attempt_recording.h"
#include "app/bot.h"
#include "app/bot_report.h"
#include "app/driver_host.h"
#include "app/engine_setup.h"
#include "app/online_setup.h"
#include "app/options.h"
#include "app/preview.h"
#include "app/recorder.h"
#include "app/script.h"
#include "app/verify_command.h"
#include "engine/content/content_library.h"
#include "engine/core/between_frames.h"
#include "engine/core/dispatcher.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/device/content_dir.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/device/system_language.h"
#include "engine/input/input_system.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/play/game_controller.h"
#include "game/services/attempt_log.h"
#include "game/services/build_settings.h"
#ifdef __EMSCRIPTEN__
#include "app/web/browser_loop.h"
#endif

// The source tree's content and the build folder, for a developer's build; a build that
// ships leaves them out (SKYBIRD_TREE_CONTENT=OFF) and finds only installed content.
#ifndef SKYBIRD_SOURCE_CONTENT_DIR
#define SKYBIRD_SOURCE_CONTENT_DIR ""
#endif
#ifndef SKYBIRD_BUILD_TREE
#define SKYBIRD_BUILD_TREE ""
#endif

namespace skybird {

namespace fs = std::filesystem;

namespace {

/// The content folder of this run: --content as given, else the one the game was installed or
/// built with. Nothing found is said on standard error, with every place looked in.
std::optional<std::string> ContentFolder(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
#ifdef SKYBIRD_CONTENT_DIR
  return std::string(SKYBIRD_CONTENT_DIR);  // the browser page's own file system
#else
  const eng::ContentDir::Search s = eng::ContentDir::Locate(
      eng::ContentDir::ThisProcess(SKYBIRD_SOURCE_CONTENT_DIR, SKYBIRD_BUILD_TREE));
  if (!s.found) {
    std::cerr << "skybird: " << eng::ContentDir::NotFoundMessage(s) << "\n";
    return std::nullopt;
  }
  return s.found;
#endif
}

int CheckContent(const std::string& contentDir) {
  eng::World scratch;
  eng::ContentLibrary lib(contentDir);
  EngineSetup setup(scratch, lib, /*headless=*/true);
  setup.RegisterCheckedAssets();
  // Rules that name other scenes (the map's entries) ask the loader whether they exist.
  scratch.SetSceneLoader(lib.MakeSceneLoader());
  const std::vector<std::string> problems = lib.CheckAll(scratch);
  if (problems.empty()) {
    std::cout << "content is sound: " << contentDir << "\n";
    return 0;
  }
  std::cerr << problems.size() << " problem(s) in " << contentDir << ":\n";
  for (const std::string& p : problems) std::cerr << "  " << p << "\n";
  return 1;
}

/// The copies of a store file its recovery has kept aside ("<file>.corrupt-<stamp>").
std::set<std::string> KeptAside(const fs::path& store) {
  std::set<std::string> kept;
  std::error_code ec;
  const std::string prefix = store.filename().string() + ".corrupt-";
  for (fs::directory_iterator it(store.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) kept.insert(it->path().string());
  return kept;
}

int PrefsCommand(const Options& o) {
  const std::string dir = eng::DataDir::Resolve(o.dataDir);
  if (eng::DataDir::IsTemporary(dir)) {
    // A stand-in folder holds no profile to print, and one imported there is gone at exit.
    std::cerr << "skybird: no usable data directory (see above); the preferences store was "
              << (o.prefsDump ? "not read" : "not written") << "\n";
    return 1;
  }
  const fs::path file = eng::PrefsStore::DefaultPath(dir);
  const std::set<std::string> keptBefore = KeptAside(file);
  eng::PrefsStore store;
  const bool opened = store.Open(file);
  if (o.prefsDump) {
    if (!opened) {
      // The store was unusable: say what became of it rather than print an empty profile as
      // if it were the player's.
      std::string aside;
      for (const std::string& k : KeptAside(file))
        if (!keptBefore.count(k)) aside = k;
      if (!aside.empty())
        std::cerr << "skybird: the preferences store " << file.string()
                  << " was corrupt and was kept aside as " << aside << "\n";
      else
        std::cerr << "skybird: the preferences store " << file.string() << " cannot be read\n";
      return 1;
    }
    std::cout << store.ToJson().dump(1) << "\n";
    return 0;
  }
  eng::Json doc;
  std::string error;
  if (!eng::ReadJsonFile(o.prefsImport, o.prefsImport, doc, error)) {
    std::cerr << "skybird: " << error << "\n";
    return 2;
  }
  if (!store.ImportJson(doc, error)) {
    std::cerr << "skybird: " << o.prefsImport << ": " << error << "\n";
    return 2;
  }
  if (!store.Flush()) {
    std::cerr << "skybird: could not write the preferences store in " << dir << "\n";
    return 1;
  }
  std::cout << "imported " << doc.size() << " key(s) into " << dir << "\n";
  return 0;
}

/// The bot's hands: the engine's own input routing, as a script's presses use.
class SetupHands : public BotHands {
 public:
  explicit SetupHands(EngineSetup& setup) : setup_(setup) {}
  void Press(eng::Object& o) override { setup_.PressObject(o); }
  void Release(eng::Object& o) override { setup_.ReleaseObject(o); }
  void Key(const std::string& key, bool down) override { setup_.Key(key, down); }

 private:
  EngineSetup& setup_;
};

/// Longest run of a bot without --frames or --seconds, in seconds of run time: a level whose
/// attempt never ends (a bird held up for ever) still ends the run.
constexpr double kBotRunCap = 3600;
/// Longest wait of a preview for its scene to open, in seconds of run time.
constexpr double kPreviewWait = 60;

/// What a run is made of once its world is set up: the frame loops and the outputs use these.
struct Run {
  const Options& o;
  eng::World& world;
  EngineSetup& setup;
  DriverHost& host;
  Script* script;
  Bot* bot;
  BotReferee& referee;
  /// Set when a scene the run cannot go on without could not be read: the run ends.
  const std::string& sceneFailure;
};

/// One frame of a window run at a time: real frame times, events from the window, and the work
/// that runs between frames where there are no threads. Step is false once the run is over.
class WindowLoop {
 public:
  explicit WindowLoop(const Run& run) : run_(run) {}
  bool Step() {
    const Options& o = run_.o;
    if (eng::Device::QuitRequested() || !run_.sceneFailure.empty()) return false;
    // --frames and --seconds end a window run too (start-up timing, short looks).
    if (o.frames && run_.host.frames() >= *o.frames) return false;
    if (o.seconds && std::chrono::duration<double>(last_ - begin_).count() >= *o.seconds)
      return false;
    if (!run_.setup.PumpWindowEvents()) return false;
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    if (run_.script) run_.script->RunDue(run_.host);
    if (run_.bot) run_.bot->Step(run_.world);
    run_.host.SetFrameTime(dt);
    run_.host.Frame();
    if (run_.bot) run_.referee.Watch(*run_.bot, run_.world);
    // A few milliseconds of the frame for it, so the frame rate holds while it catches up.
    eng::BetweenFrames::RunDue(0.004);
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const Run& run_;
  const Clock::time_point begin_ = Clock::now();
  Clock::time_point last_ = begin_;
};

/// --record-attempt: the last level attempt's recording, claiming the height its HUD showed.
bool WriteAttempt(eng::World& world, const std::string& file) {
  const AttemptLog& attempt = AttemptLog::Shared();
  if (!attempt.recording()) {
    eng::Log::Error("--record-attempt: the run played no level attempt that could be recorded");
    return false;
  }
  const GameController* gc = GameController::Instance();
  const int km = gc && world.activeSceneName() == attempt.start().scene ? gc->attemptHeight : 0;
  std::ofstream out(file);
  out << attempt.Recording(km).dump() << "\n";
  if (!out) {
    eng::Log::Error("--record-attempt: cannot write " + file);
    return false;
  }
  return true;
}

/// A seed from the system, for runs that were given none.
std::uint64_t SystemSeed() {
  try {
    std::random_device device;
    return device();
  } catch (const std::exception& e) {
    eng::Log::Warning(std::string("no system randomness (") + e.what() +
                      "); seeding from the clock");
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                      0xffffffffu);
  }
}

/// What the flags and a replayed script decide before the world exists.
struct Launch {
  std::optional<Script> script;
  std::unique_ptr<Recorder> recorder;
  /// The scene asked for; empty for the menu.
  std::string scene;
};

/// Reads the script, checks the scene asked for and opens the recording. An exit code (with a
/// line on standard error) when one of them is refused.
std::optional<int> PrepareLaunch(const Options& o, const std::string& contentDir,
                                 const eng::ContentLibrary& lib, Launch& launch) {
  if (!o.script.empty()) {
    std::string error;
    launch.script = Script::Load(o.script, error);
    if (!launch.script) {
      std::cerr << "skybird: " << error << "\n";
      return 2;
    }
  }
  // A replayed recording starts as it was recorded, unless the flags say otherwise.
  launch.scene = o.scene;
  if (launch.scene.empty() && launch.script && launch.script->launchScene())
    launch.scene = *launch.script->launchScene();
  if (!launch.scene.empty() && !lib.HasScene(launch.scene)) {
    std::cerr << "skybird: --scene: no scene named '" << launch.scene << "' in "
              << (fs::path(contentDir) / "scenes").string() << "\n";
    return 2;
  }
  if (!o.record.empty()) {
    std::string error;
    launch.recorder = Recorder::Open(o.record, error);
    if (!launch.recorder) {
      std::cerr << "skybird: " << error << "\n";
      return 2;
    }
  }
  return std::nullopt;
}

/// The run's seed: --seed, else the recording's, else the system's; logged (and so in every
/// dump), so any run can be repeated with --seed.
std::uint64_t ChooseSeed(const Options& o, const std::optional<Script>& script) {
  const bool recorded = script && script->launchSeed();
  const std::uint64_t recordedSeed = recorded ? *script->launchSeed() : 0;
  const std::uint64_t seed = o.seed ? *o.seed : recorded ? recordedSeed : SystemSeed();
  eng::Log::Info("seed " + std::to_string(seed));
  if (o.seed && recorded && recordedSeed != *o.seed)
    eng::Log::Warning("the script was recorded with seed " + std::to_string(recordedSeed) +
                      "; running with --seed " + std::to_string(*o.seed));
  return seed;
}

/// The language the labels choose by: --lang, else the recording's, else the system's. Its tag.
std::string ChooseLanguage(const Options& o, const std::optional<Script>& script) {
  std::string lang = o.lang;
  if (lang.empty() && script && script->launchLang()) lang = *script->launchLang();
  if (!lang.empty()) eng::SystemLanguage::SetOverride(lang);
  const eng::SystemLanguage language = eng::SystemLanguage::Current();
  // Logged (and so in every dump) the same way whatever named it, so a replay's dump matches.
  eng::Log::Info("language " + language.tag() + " (" +
                 eng::SystemLanguage::Name(language.language()) + ")");
  return language.tag();
}

/// Every input the engine queues goes into the recording of the level attempt being played,
/// and into the run's own recording when there is one, in the frame that will see it.
void RecordInput(eng::World& world, EngineSetup& setup, DriverHost& host, Recorder* recorder) {
  host.recorder = recorder;
  // Input queued while a frame runs is that frame's successor's.
  setup.input().SetListener([&world, &setup, &host, recorder](const eng::InputSystem::Event& e) {
    const long long frame = host.frames() + (world.inFrame() ? 1 : 0);
    eng::Json step = Recorder::StepFor(e, "");
    step.erase("hit");
    AttemptLog::Shared().Input(frame, std::move(step));
    if (!recorder) return;
    const bool press = e.kind == eng::InputSystem::Kind::Down;
    recorder->Input(frame, e, press ? setup.PressReaches(e.at) : std::string());
  });
}

/// Where the run goes when a scene it asks for cannot be read (the engine keeps the scene in
/// place): a headless run ends, since what it was asked to run is not there, and so does a
/// window run whose start scene (or menu) it is; otherwise the player goes back to the menu.
/// FAILURE receives the line the run ends with.
void OnUnreadableScenes(eng::World& world, bool headless, const std::string& startScene,
                        std::string& failure) {
  world.SetUnreadableSceneHandler([&world, headless, startScene, &failure](
                                      const std::string& scene, const std::string& error) {
    if (headless || scene == startScene || scene == "Menu" || scene == "Boot") {
      if (failure.empty()) failure = "the scene '" + scene + "' cannot be read: " + error;
      return;
    }
    eng::Log::Info("back to the menu, as '" + scene + "' cannot be read");
    world.LoadScene("Menu");
  });
}

/// The start-up scene runs first when there is one; the scene asked for opens where the menu
/// would. Without a start-up scene the asked scene (or the menu) opens at once. An exit code
/// when the first scene cannot be opened.
std::optional<int> OpenFirstScene(eng::World& world, const eng::ContentLibrary& lib,
                                  const std::string& scene, const std::string& contentDir) {
  const std::string target = scene.empty() ? "Menu" : scene;
  LaunchSettings::StartScene() = target;
  const std::string first = lib.HasScene("Boot") ? "Boot" : target;
  if (!world.LoadSceneNow(first)) {
    std::cerr << "skybird: no scene named '" << first << "' in " << contentDir << "\n";
    return 2;
  }
  return std::nullopt;
}

/// Fixed frames as fast as they run, until the run's length, the script's end, the bot's
/// attempt or the preview's scene ends it.
void RunHeadless(const Run& run, const std::string& scene) {
  const Options& o = run.o;
  // Without a run length the script's end ends the run (a bot's, its attempt's end); with
  // neither, one frame.
  Options length = o;
  if (!o.frames && !o.seconds && run.bot) length.seconds = kBotRunCap;
  if (!o.frames && !o.seconds && !run.script && !run.bot) length.frames = 1;
  // A preview waits for its scene, lets its objects start, and draws it.
  const bool previewing = !o.preview.empty();
  long long sceneFrames = 0;
  if (previewing && !o.frames && !o.seconds) length.seconds = kPreviewWait;
  const bool byLength = length.frames || length.seconds;
  bool warnedSlowService = false;
  while (true) {
    if (run.script) run.script->RunDue(run.host);
    if (run.bot) {
      run.bot->Step(run.world);
      if (run.bot->finished()) break;
    }
    if (previewing && run.world.activeSceneName() == scene && ++sceneFrames > 2) break;
    if (byLength ? run.host.LengthReached(length) : run.script->finished()) break;
    if (eng::Device::QuitRequested() || !run.sceneFailure.empty()) break;
    // A service answer lands in the frame after its request however fast frames run here.
    if (!eng::BetweenFrames::WaitIdle(10.0) && !warnedSlowService) {
      eng::Log::Warning("a background service did not answer within 10 s; running on");
      warnedSlowService = true;
    }
    run.host.Frame();
    if (run.bot) run.referee.Watch(*run.bot, run.world);
  }
  if (run.script && !run.script->finished())
    eng::Log::Warning("the run ended before every script step had its moment");
}

/// Real-time frames in the window until it closes or the run's length is reached.
void RunInWindow(const Run& run) {
  WindowLoop loop(run);
#ifdef __EMSCRIPTEN__
  // The browser calls each frame from its animation frame; this call does not return, and the
  // run's state on this stack stays in place while the page lives.
  web::RunInBrowser(
      run.setup.input(), [&] { return loop.Step(); }, [&] { eng::PrefsStore::Shared().Flush(); });
#endif
  while (loop.Step()) {
  }
}

/// Writes the outputs asked for: they are the run's result, so one that could not be written
/// fails it (the reason is in the log). Returns the names of those that failed.
std::vector<std::string> WriteOutputs(const Run& run, const std::string& scene) {
  const Options& o = run.o;
  std::vector<std::string> failed;
  if (!o.dump.empty() && !eng::WriteDump(run.world, run.host.runTime(), o.dump))
    failed.push_back("--dump " + o.dump);
  if (!o.screenshot.empty() && !run.setup.Screenshot(o.screenshot))
    failed.push_back("--screenshot " + o.screenshot);
  if (run.bot && !o.botReport.empty() && !run.referee.Write(*run.bot, run.world, o.botReport))
    failed.push_back("--bot-report " + o.botReport);
  if (!o.recordAttempt.empty() && !WriteAttempt(run.world, o.recordAttempt))
    failed.push_back("--record-attempt " + o.recordAttempt);
  if (!o.preview.empty()) {
    const bool opened = run.world.activeSceneName() == scene;
    if (!opened) eng::Log::Error("preview: the scene '" + scene + "' did not open; nothing drawn");
    if (!opened || !WriteLevelPreview(run.world, o.preview))
      failed.push_back("--preview " + o.preview);
  }
  return failed;
}

/// 1 when a scene the run needed could not be read, an output could not be written or a script
/// step failed (with a line on standard error), else 0.
int ExitCode(const std::string& sceneFailure, const std::vector<std::string>& unwritten,
             const Script* script) {
  if (!sceneFailure.empty()) {
    std::cerr << "skybird: " << sceneFailure << "\n";
    return 1;
  }
  if (!unwritten.empty()) {
    std::string what;
    for (const std::string& u : unwritten) what += (what.empty() ? "" : ", ") + u;
    std::cerr << "skybird: the run's output could not be written (" << what
              << "; the reason is in the log)\n";
    return 1;
  }
  if (script && script->failedSteps() > 0) {
    std::cerr << "skybird: " << script->failedSteps() << " script step(s) failed (see the log)\n";
    return 1;
  }
  return 0;
}

/// Sets up the engine and the game for the flags, runs the frames and writes the outputs.
int RunGame(const Options& o, const std::string& contentDir) {
  eng::ContentLibrary lib(contentDir);
  Launch launch;
  if (auto rc = PrepareLaunch(o, contentDir, lib, launch)) return *rc;
  Script* script = launch.script ? &*launch.script : nullptr;
  const std::uint64_t seed = ChooseSeed(o, launch.script);
  // Where the game's files came from, for a report of an installed game that misbehaves.
  eng::Log::Info("content " + contentDir + (o.contentDir.empty() ? "" : " (--content)"));
  const std::string language = ChooseLanguage(o, launch.script);
  if (launch.recorder) launch.recorder->Launch(seed, launch.scene, language);

  eng::World world;
  world.random().Seed(seed);
  world.SetSceneLoader(AttemptSceneLoader(lib.MakeSceneLoader()));
  eng::DataDir::SetCurrent(eng::DataDir::Resolve(o.dataDir));
  BuildSettings::LoadCurrent(contentDir);
  InstallOnlineServices(o.backend, BuildSettings::Current().backendUrl);

  bool headless = o.headless || !o.preview.empty();  // a preview is drawn in memory
  EngineSetup setup(world, lib, headless);
  setup.SetScreenSize(o.screenWidth, o.screenHeight);
  if (!headless && !setup.OpenWindow()) {
    eng::Log::Warning("no display could be opened; running headless");
    headless = true;
  }
  LaunchSettings::Fullscreen() = o.fullscreen;
  if (o.fullscreen) eng::Device::SetFullscreen(true);

  DriverHost host(world, setup, o.dt);
  host.replaying = script && script->recording();
  RecordInput(world, setup, host, launch.recorder.get());
  std::string sceneFailure;
  OnUnreadableScenes(world, headless, launch.scene.empty() ? "Menu" : launch.scene, sceneFailure);
  if (auto rc = OpenFirstScene(world, lib, launch.scene, contentDir)) return *rc;

  SetupHands hands(setup);
  std::optional<Bot> bot;
  if (o.bot) bot.emplace(hands, o.botPolicy == "hold"   ? BotPolicy::Hold
                              : o.botPolicy == "beat" ? BotPolicy::Beat
                                                      : BotPolicy::Skilled);
  BotReferee referee;
  const Run run{o, world, setup, host, script, bot ? &*bot : nullptr, referee, sceneFailure};
  if (headless)
    RunHeadless(run, launch.scene);
  else
    RunInWindow(run);

  std::vector<std::string> unwritten;
  if (launch.recorder && !launch.recorder->End(host.frames()))
    unwritten.push_back("--record " + o.record);
  eng::MainThreadDispatcher::Get().SetDrainCap(std::nullopt);
  for (std::string& u : WriteOutputs(run, launch.scene)) unwritten.push_back(std::move(u));
  const int code = ExitCode(sceneFailure, unwritten, script);
  if (!headless) {
    launch.recorder.reset();  // written out and closed
    setup.ExitProcess(code);
  }
  setup.Shutdown();
  return code;
}

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
  Options o;
  if (auto rc = ParseOptions(argc, argv, o)) return *rc;
  if (!o.log.empty() && !eng::Log::SetSinkFile(o.log)) {
    std::cerr << "skybird: cannot open log file '" << o.log << "'\n";
    return 2;
  }
  const bool prefsCommand = o.prefsDump || !o.prefsImport.empty();
  if (prefsCommand && !o.checkContent) return PrefsCommand(o);
  const std::optional<std::string> found = ContentFolder(o);
  if (!found) return 1;
  if (o.checkContent) return CheckContent(*found);
  if (prefsCommand) return PrefsCommand(o);
  if (!o.verifyAttempt.empty()) return VerifyAttempt(o, *found);
  if (o.verifyWorker) return VerifyWorker(o, *found);
  return RunGame(o, *found);
}

}  // namespace skybird
