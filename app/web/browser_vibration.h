// A phone's vibration from the browser page (navigator.vibrate), as the device's vibrator.
#pragma once

namespace skybird::web {

/// Makes the page's vibration the device's (Device::SetVibrator) where the browser offers it on
/// a touch device; elsewhere (a desktop browser, which has nothing to vibrate) there is none.
void InstallBrowserVibrator();

}  // namespace skybird::web
