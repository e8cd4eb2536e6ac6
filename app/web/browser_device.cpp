// Vibration and full screen through the page (web/library.js).
#include "app/web/browser_device.h"

#include "engine/device/device.h"

extern "C" {
int skybird_web_can_vibrate();
void skybird_web_vibrate(int milliseconds);
int skybird_web_fullscreen_active();
void skybird_web_fullscreen(int on);
}

namespace skybird::web {

void InstallBrowserVibrator() {
  eng::Device::SetVibrator({[] { return skybird_web_can_vibrate() != 0; },
                            [](float, int milliseconds) { skybird_web_vibrate(milliseconds); }});
}

void InstallBrowserFullscreen() {
  // The page asks the browser at the player's next touch or key when it cannot at once; the
  // device's state follows what the page shows (FollowBrowserFullscreen).
  eng::Device::SetFullscreenSwitch([](bool on) {
    skybird_web_fullscreen(on ? 1 : 0);
    return true;
  });
  FollowBrowserFullscreen();
}

void FollowBrowserFullscreen() {
  eng::Device::NoteFullscreen(skybird_web_fullscreen_active() != 0);
}

}  // namespace skybird::web
