// Process-wide device services the game asks for: back button, quitting, opening web addresses.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

/// Device services shared by the whole run. Main thread only. Background and foreground are
/// reported by World::SendAppBackground, not here.
class Device {
 public:
  /// Hands an address to the system; true when it was accepted.
  using UrlOpener = std::function<bool(const std::string& url)>;

  /// Latches the device back button for the current frame; the input module sets it at the start
  /// of each frame (true for the one frame of a press, false otherwise).
  static void SetBackPressed(bool pressed);
  /// True during the frame the back button was pressed.
  static bool BackPressed();

  /// Latches a pause press (a pad's Start button) for the current frame, as the back button is.
  static void SetPausePressed(bool pressed);
  static bool PausePressed();
  /// Latches a full-screen press (F11) for the current frame: the game decides what it does
  /// with it (it also keeps the choice).
  static void SetFullscreenPressed(bool pressed);
  static bool FullscreenPressed();

  // --- The display: full screen ---------------------------------------------------------
  /// How the window is put into or out of full screen; true when the change was made.
  using FullscreenSwitch = std::function<bool(bool on)>;
  /// Installed by runs with a window; without one the state is only remembered (headless).
  static void SetFullscreenSwitch(FullscreenSwitch change);
  /// Whether this device can show the game full screen (a window run or a browser page).
  static bool CanFullscreen();
  /// Puts the game into full screen or out of it; false when the switch refused.
  static bool SetFullscreen(bool on);
  static bool Fullscreen();
  /// Records the display's state where it changes without the game (a browser page's own
  /// full-screen button, its Escape), so the settings show it.
  static void NoteFullscreen(bool on);

  // --- Vibration ------------------------------------------------------------------------
  /// Runs a vibration of STRENGTH (0 to 1) for MILLISECONDS on what the player holds.
  struct Vibrator {
    std::function<bool()> available;  ///< a device that vibrates is there now
    std::function<void(float strength, int milliseconds)> vibrate;
  };
  /// Installed by the platform layer (a pad's rumble, a phone's vibration); none by default.
  static void SetVibrator(Vibrator vibrator);
  /// True while something that vibrates is there (a pad with rumble plugged in, a phone).
  static bool CanVibrate();
  /// Vibrates when something can; does nothing otherwise.
  static void Vibrate(float strength, int milliseconds);

  /// Asks the frame loop to end after the current frame.
  static void RequestQuit();
  static bool QuitRequested();

  /// Opens an http:// or https:// address through the installed opener; any other address (a
  /// file, a shell-like scheme, one with spaces or control characters) is logged and refused.
  /// Without an opener the address is only logged, as headless runs want.
  static bool OpenURL(const std::string& url);
  /// Installs how addresses are opened; an empty opener restores the log-only default.
  static void SetUrlOpener(UrlOpener opener);
  /// An opener that hands addresses to the desktop through SDL_OpenURL (windowed runs).
  static UrlOpener SdlUrlOpener();
  /// True for the addresses OpenURL passes on.
  static bool IsOpenableUrl(std::string_view url);

  /// Back to the start-up state: no presses latched, no quit asked, log-only opener, no
  /// full-screen switch (windowed state), no vibrator (tests, new runs).
  static void Reset();
};

}  // namespace eng
