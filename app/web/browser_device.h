// The page's device services: a phone's vibration (navigator.vibrate) and the page's full screen.
#pragma once

namespace skybird::web {

/// Makes the page's vibration the device's (Device::SetVibrator) where the browser offers it on
/// a touch device; elsewhere (a desktop browser, which has nothing to vibrate) there is none.
void InstallBrowserVibrator();
/// Makes the page's full screen (the one its own button asks for) the device's: the settings'
/// switch and a profile that keeps full screen ask the page, and FollowBrowserFullscreen tells
/// the device what the page shows.
void InstallBrowserFullscreen();
/// Once a frame: the page may have left full screen by itself (Escape, the browser's own).
void FollowBrowserFullscreen();

}  // namespace skybird::web
