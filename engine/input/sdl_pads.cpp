// Game controller opening, events and rumble.
#include "engine/input/sdl_pads.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/input/input_system.h"

namespace eng {

// Keeps the open controllers in a map by SDL instance id and turns their events into pad calls on
// the input module. Open starts the subsystem and gives Device callbacks that hold this object, so
// the destructor takes them back before it closes the pads and stops the subsystem. Feed opens and
// closes pads as their events come, and notes in last_ the pad that Rumble tries first.
SdlPads::~SdlPads() {
  if (!open_) return;
  Device::SetVibrator({});
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPads::Open() {
  // SDL counts subsystem starts, so a second call must not add one: the destructor stops it once.
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("input: no game controllers: ") + SDL_GetError());
    return false;
  }
  open_ = true;
  // Pads already plugged in arrive as "added" events too, so they are opened there.
  Device::SetVibrator(
      {[this] { return CanRumble(); }, [this](float strength, int ms) { Rumble(strength, ms); }});
  return true;
}

void SdlPads::Add(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(std::string("input: a game controller cannot be opened: ") + SDL_GetError());
    return;
  }
  // A device index shifts as pads come and go; the instance id stays with the pad and is what its
  // later events carry.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (pads_.count(id)) {
    SDL_GameControllerClose(pad);  // the same pad told twice; SDL counts opens
    return;
  }
  pads_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  Log::Info(std::string("input: game controller ") + (name ? name : "(unnamed)") + " plugged in");
}

void SdlPads::Remove(SDL_JoystickID id, InputSystem& input) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
  input.PadRemoved(static_cast<int>(id));
  // -1 matches no pad, so Rumble falls back to any that can.
  if (last_ == id) last_ = -1;
  Log::Info("input: a game controller was pulled out");
}

bool SdlPads::Feed(const SDL_Event& e, InputSystem& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index here, but an instance id in the other controller events.
      Add(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(e.cdevice.which, input);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (!name) return true;
      last_ = e.cbutton.which;
      input.PadButton(name, e.type == SDL_CONTROLLERBUTTONDOWN, static_cast<int>(e.cbutton.which));
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name =
          SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
      if (!name) return true;
      // The raw range reaches -32768, which would divide to just under -1.
      const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      // Small stick drift does not change which pad rumbles: 16383 gives just under 0.5, 16384
      // just over.
      if (std::abs(v) >= InputSystem::kAxisPush) last_ = e.caxis.which;
      input.PadAxis(name, v, static_cast<int>(e.caxis.which));
      return true;
    }
    default:
      return false;
  }
}

bool SdlPads::CanRumble() const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [](const auto& p) { return SDL_GameControllerHasRumble(p.second); });
}

void SdlPads::Rumble(float strength, int milliseconds) {
  // The pad used last; else any that rumbles.
  SDL_GameController* pad = nullptr;
  if (auto it = pads_.find(last_); it != pads_.end() && SDL_GameControllerHasRumble(it->second))
    pad = it->second;
  for (auto it = pads_.begin(); !pad && it != pads_.end(); ++it)
    if (SDL_GameControllerHasRumble(it->second)) pad = it->second;
  if (!pad) return;
  // Strength 0 to 1 fills SDL's 16-bit range (0.5 gives 32767), the same for both motors.
  const auto level = static_cast<Uint16>(strength * 65535.0f);
  SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(milliseconds));
}

}  // namespace eng
