// Puts the engine's modules together for one run: asset loaders, subsystems, window or not.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {
class AssetLibrary;
class World;
class Object;
class ContentLibrary;
class InputSystem;
}  // namespace eng

namespace skybird {

/// How a run's engine is put together besides its world and content.
struct SetupOptions {
  bool headless = true;
  /// False for a headless replay that never draws: sprites are read for their sizes only.
  bool pictures = true;
  /// A library kept across runs in one process (the verifier's worker): the world uses its
  /// loaders and assets, so each asset is loaded once per process; its loaders are installed
  /// the first time.
  eng::AssetLibrary* sharedAssets = nullptr;
};

class EngineSetup {
 public:
  EngineSetup(eng::World& world, eng::ContentLibrary& content, bool headless);
  EngineSetup(eng::World& world, eng::ContentLibrary& content, const SetupOptions& options);
  ~EngineSetup();

  /// Tells the content check which asset folders hold which kinds of asset.
  void RegisterCheckedAssets();
  /// The shape of the screen drawn for: headless screenshots are drawn at this size, and the
  /// window OpenWindow makes opens at it.
  void SetScreenSize(int width, int height);
  /// Opens the game window (and the sound device); false when there is no display.
  bool OpenWindow();
  /// Reads the window's events into the engine's input; false when the window was closed.
  bool PumpWindowEvents();
  bool Screenshot(const std::string& path);
  /// Writes whatever the game changed but did not store yet.
  void Shutdown();
  /// Ends a window run's process without taking the engine apart: every object's disable and
  /// destroy hooks run, the profile is stored and its file closed, the background services
  /// finish the work queued with them and close their files, and all output is flushed; then
  /// the process exits at once. Memory, the window, the renderer and the sound device are left
  /// to the system, whose release of them is immediate, while releasing them one by one was
  /// most of a window run's exit time (closing the sound device waits out a buffer period).
  [[noreturn]] void ExitProcess(int code);

  // Script steps.
  void PressObject(eng::Object& o);
  void ReleaseObject(eng::Object& o);
  void Back();
  void Key(const std::string& keyName, bool down);
  /// Where scripted and recorded input goes in (and a recording listens).
  eng::InputSystem& input();
  /// The path of what a press at that point would reach now (UI first, then the world);
  /// "" for nothing.
  std::string PressReaches(eng::Vec2 gamePixel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace skybird
