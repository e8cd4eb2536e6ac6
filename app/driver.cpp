// The driver: reads the flags, sets up the engine and the game, and runs the frame loop
// (real time in a window, fixed steps headless), with scripts, dumps and screenshots.
#include "app/driver.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "app/engine_setup.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/content/content_library.h"
#include "engine/core/dispatcher.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/services/build_settings.h"

#ifndef SKYBIRD_CONTENT_DIR
#define SKYBIRD_CONTENT_DIR "content"
#endif

namespace skybird {

namespace {

int CheckContent(const std::string& contentDir) {
  eng::World scratch;
  eng::ContentLibrary lib(contentDir);
  EngineSetup setup(scratch, lib, /*headless=*/true);
  setup.RegisterCheckedAssets();
  const std::vector<std::string> problems = lib.CheckAll(scratch);
  if (problems.empty()) {
    std::cout << "content is sound: " << contentDir << "\n";
    return 0;
  }
  std::cerr << problems.size() << " problem(s) in " << contentDir << ":\n";
  for (const std::string& p : problems) std::cerr << "  " << p << "\n";
  return 1;
}

int PrefsCommand(const Options& o) {
  const std::string dir = eng::DataDir::Resolve(o.dataDir);
  eng::PrefsStore store;
  store.Open(eng::PrefsStore::DefaultPath(dir));
  if (o.prefsDump) {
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

/// Script steps acting on the running game through the engine's input and renderer.
class DriverHost : public ScriptHost {
 public:
  DriverHost(eng::World& w, EngineSetup& setup, double dt) : world_(w), setup_(setup), dt_(dt) {}
  void Press(eng::Object& o) override { setup_.PressObject(o); }
  void Release(eng::Object& o) override { setup_.ReleaseObject(o); }
  void Back() override { setup_.Back(); }
  void Key(const std::string& key, bool down) override { setup_.Key(key, down); }
  void Dump(const std::string& file) override { eng::WriteDump(world_, runTime(), file); }
  void Screenshot(const std::string& file) override { setup_.Screenshot(file); }
  eng::World& world() override { return world_; }
  long long frames = 0;
  double runTime() const { return static_cast<double>(frames) * dt_; }

 private:
  eng::World& world_;
  EngineSetup& setup_;
  double dt_;
};

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
  Options o;
  if (auto rc = ParseOptions(argc, argv, o)) return *rc;
  if (!o.log.empty() && !eng::Log::SetSinkFile(o.log)) {
    std::cerr << "skybird: cannot open log file '" << o.log << "'\n";
    return 2;
  }
  const std::string contentDir = o.contentDir.empty() ? SKYBIRD_CONTENT_DIR : o.contentDir;
  if (o.checkContent) return CheckContent(contentDir);
  if (o.prefsDump || !o.prefsImport.empty()) return PrefsCommand(o);

  std::optional<Script> script;
  if (!o.script.empty()) {
    std::string error;
    script = Script::Load(o.script, error);
    if (!script) {
      std::cerr << "skybird: " << error << "\n";
      return 2;
    }
  }

  eng::World world;
  world.random().Seed(o.seed);
  eng::ContentLibrary lib(contentDir);
  world.SetSceneLoader(lib.MakeSceneLoader());
  eng::DataDir::SetCurrent(eng::DataDir::Resolve(o.dataDir));
  BuildSettings::LoadCurrent(contentDir);

  bool headless = o.headless;
  EngineSetup setup(world, lib, headless);
  if (!headless && !setup.OpenWindow()) {
    eng::Log::Warning("no display could be opened; running headless");
    headless = true;
  }

  // The start-up scene runs first when there is one; the scene asked for opens where the menu
  // would. Without a start-up scene the asked scene (or the menu) opens at once.
  const std::string target = o.scene.empty() ? "Menu" : o.scene;
  LaunchSettings::StartScene() = target;
  const std::string first = lib.HasScene("Boot") ? "Boot" : target;
  if (!world.LoadSceneNow(first)) {
    std::cerr << "skybird: no scene named '" << first << "' in " << contentDir << "\n";
    return 2;
  }

  DriverHost host(world, setup, o.dt);
  if (headless) {
    long long length = -1;
    if (o.frames) length = *o.frames;
    if (o.seconds) length = std::llround(*o.seconds / o.dt);
    if (length < 0 && !script) length = 1;
    bool warnedSlowService = false;
    while (true) {
      if (script) script->RunDue(host.frames, o.dt, host);
      if (length >= 0 ? host.frames >= length : script->finished()) break;
      if (eng::Device::QuitRequested()) break;
      // A service answer lands in the frame after its request however fast frames run here.
      if (!eng::MainThreadDispatcher::Get().WaitIdle(10.0) && !warnedSlowService) {
        eng::Log::Warning("a background service did not answer within 10 s; running on");
        warnedSlowService = true;
      }
      world.Frame(o.dt);
      ++host.frames;
    }
    if (script && !script->finished())
      eng::Log::Warning("the run ended before every script step had its moment");
  } else {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    auto last = begin;
    while (!eng::Device::QuitRequested()) {
      // --frames and --seconds end a window run too (start-up timing, short looks).
      if (o.frames && host.frames >= *o.frames) break;
      if (o.seconds && std::chrono::duration<double>(last - begin).count() >= *o.seconds) break;
      if (!setup.PumpWindowEvents()) break;
      const auto now = Clock::now();
      const double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (script) script->RunDue(host.frames, o.dt, host);
      world.Frame(dt);
      ++host.frames;
    }
  }
  if (!o.dump.empty()) eng::WriteDump(world, host.runTime(), o.dump);
  if (!o.screenshot.empty()) setup.Screenshot(o.screenshot);
  setup.Shutdown();
  return 0;
}

}  // namespace skybird
