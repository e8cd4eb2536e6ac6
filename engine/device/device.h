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

  /// Back to the start-up state: no back press, no quit asked, log-only opener (tests, new runs).
  static void Reset();
};

}  // namespace eng
