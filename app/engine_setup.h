// Puts the engine's modules together for one run: asset loaders, subsystems, window or not.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {
class World;
class Object;
class ContentLibrary;
class InputSystem;
}  // namespace eng

namespace skybird {

class EngineSetup {
 public:
  EngineSetup(eng::World& world, eng::ContentLibrary& content, bool headless);
  ~EngineSetup();

  /// Tells the content check which asset folders hold which kinds of asset.
  void RegisterCheckedAssets();
  /// Opens the game window (and the sound device); false when there is no display.
  bool OpenWindow();
  /// Reads the window's events into the engine's input; false when the window was closed.
  bool PumpWindowEvents();
  bool Screenshot(const std::string& path);
  void Shutdown();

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
