// Game controllers through SDL's game controller API: plugged in and out while the game runs,
// their buttons and sticks fed to the input module, and their rumble as the device's vibration.
#pragma once

#include <SDL.h>

#include <map>

namespace eng {

class InputSystem;

/// Opens every game controller SDL knows, and each one plugged in later; closes those pulled
/// out. Installs itself as the device's vibrator (Device::SetVibrator) while it is open: the
/// pad used last rumbles. One per window run, on the main thread.
class SdlPads {
 public:
  SdlPads() = default;
  ~SdlPads();
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  /// Starts SDL's game controller subsystem; false (logged) when it cannot, and the game runs
  /// without pads.
  bool Open();
  /// Feeds a controller event to INPUT; true when the event was a controller's.
  bool Feed(const SDL_Event& event, InputSystem& input);
  int count() const { return static_cast<int>(pads_.size()); }

 private:
  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id, InputSystem& input);
  bool CanRumble() const;
  void Rumble(float strength, int milliseconds);

  bool open_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  SDL_JoystickID last_ = -1;
};

}  // namespace eng
