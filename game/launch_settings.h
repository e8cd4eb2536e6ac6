// What the command line asked of the game's start: the scene to open where the menu would.
#pragma once

#include <string>

namespace skybird {

/// Set by the driver before the start-up scene loads; read by the game when it leaves start-up.
struct LaunchSettings {
  /// Scene to open once start-up is done ("Menu" unless --scene named another).
  static std::string& StartScene() {
    static std::string scene = "Menu";
    return scene;
  }
  /// --fullscreen: this run starts in full screen whatever the profile keeps (and keeps it
  /// unchanged).
  static bool& Fullscreen() {
    static bool full = false;
    return full;
  }
};

}  // namespace skybird
