// Back button latch, quit request and guarded address opening.
#include "engine/device/device.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include <utility>

#include "engine/core/log.h"

namespace eng {

namespace {

// Keeps one process-wide record of input flags, the quit request and display state, next to three
// replaceable callbacks that do the platform work. The press flags are plain values: nothing here
// expires them, so a press lasts one frame only because InputSystem::PlatformEvents clears them
// before it handles its queued events. Full screen, vibration and address opening go through the
// callbacks, and each has a defined result when none is installed. There is no locking, so calls
// must stay on one thread.
struct State {
  bool backPressed = false;
  bool pausePressed = false;
  bool fullscreenPressed = false;
  bool quitRequested = false;
  Device::UrlOpener opener;
  Device::FullscreenSwitch fullscreenSwitch;
  bool fullscreen = false;
  Device::Vibrator vibrator;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
State& S() {
  static State state;
  return state;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A refused address may be anything; keep the log line on one line and readable.
std::string Printable(std::string_view url) {
  constexpr std::size_t kShown = 200;
  std::string out;
  for (char c : url.substr(0, kShown)) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the control-character
    // test; the cast keeps UTF-8 text intact.
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
  }
  if (url.size() > kShown) out += "...";
  return out;
}

}  // namespace

void Device::SetBackPressed(bool pressed) {
  S().backPressed = pressed;
}

bool Device::BackPressed() {
  return S().backPressed;
}

void Device::SetPausePressed(bool pressed) {
  S().pausePressed = pressed;
}

bool Device::PausePressed() {
  return S().pausePressed;
}

void Device::SetFullscreenPressed(bool pressed) {
  S().fullscreenPressed = pressed;
}

bool Device::FullscreenPressed() {
  return S().fullscreenPressed;
}

void Device::SetFullscreenSwitch(FullscreenSwitch change) {
  S().fullscreenSwitch = std::move(change);
}

bool Device::CanFullscreen() {
  return static_cast<bool>(S().fullscreenSwitch);
}

bool Device::SetFullscreen(bool on) {
  State& s = S();
  // A refusal returns before the state is stored, so Fullscreen() keeps its old value. With no
  // switch the request always succeeds.
  if (s.fullscreenSwitch && !s.fullscreenSwitch(on)) return false;
  s.fullscreen = on;
  return true;
}

bool Device::Fullscreen() {
  return S().fullscreen;
}

void Device::NoteFullscreen(bool on) {
  S().fullscreen = on;
}

void Device::SetVibrator(Vibrator vibrator) {
  S().vibrator = std::move(vibrator);
}

bool Device::CanVibrate() {
  const Vibrator& v = S().vibrator;
  // A vibrator without an availability check counts as present.
  return v.vibrate && (!v.available || v.available());
}

void Device::Vibrate(float strength, int milliseconds) {
  if (!CanVibrate() || milliseconds <= 0) return;
  // Strength is clamped to 0..1: 1.7 becomes 1 and -0.2 becomes 0, which is still passed on.
  S().vibrator.vibrate(strength < 0 ? 0 : (strength > 1 ? 1 : strength), milliseconds);
}

void Device::RequestQuit() {
  S().quitRequested = true;
}

bool Device::QuitRequested() {
  return S().quitRequested;
}

bool Device::IsOpenableUrl(std::string_view url) {
  // Browsers cope with very long addresses, but nothing this game opens comes near this.
  constexpr std::size_t kMaxLength = 2048;
  if (url.empty() || url.size() > kMaxLength) return false;
  std::string_view rest;
  if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // An address needs a host; "http:///etc/passwd" or "https://?x" has none.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
    return false;
  // Real addresses escape these; raw ones would reach the opener as something else.
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`')
      return false;
  }
  return true;
}

bool Device::OpenURL(const std::string& url) {
  // Checked before the opener is looked up, so log-only runs refuse the same addresses as windowed
  // ones.
  if (!IsOpenableUrl(url)) {
    Log::Warning("refused to open the address \"" + Printable(url) +
                 "\": only http:// and https:// addresses are opened");
    return false;
  }
  State& s = S();
  if (!s.opener) {
    Log::Info("open URL: " + url);
    return true;
  }
  return s.opener(url);
}

void Device::SetUrlOpener(UrlOpener opener) {
  S().opener = std::move(opener);
}

Device::UrlOpener Device::SdlUrlOpener() {
  return [](const std::string& url) {
    // SDL_OpenURL returns 0 on success.
    if (SDL_OpenURL(url.c_str()) != 0) {
      Log::Error("could not open " + url + ": " + SDL_GetError());
      return false;
    }
    Log::Info("open URL: " + url);
    return true;
  };
}

void Device::Reset() {
  // Each field is reset by hand, so a new field in State needs a line here too.
  State& s = S();
  s.backPressed = false;
  s.pausePressed = false;
  s.fullscreenPressed = false;
  s.quitRequested = false;
  s.opener = nullptr;
  s.fullscreenSwitch = nullptr;
  s.fullscreen = false;
  s.vibrator = {};
}

}  // namespace eng
