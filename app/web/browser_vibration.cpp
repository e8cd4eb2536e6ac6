// Vibration through the page (web/library.js).
#include "app/web/browser_vibration.h"

#include "engine/device/device.h"

extern "C" {
// Any nonzero result counts as yes.
int skybird_web_can_vibrate();
void skybird_web_vibrate(int milliseconds);
}

namespace skybird::web {

void InstallBrowserVibrator() {
  // The first argument, a float, is dropped because the page's function takes nothing but a
  // duration in milliseconds.
  eng::Device::SetVibrator({[] { return skybird_web_can_vibrate() != 0; },
                            [](float, int milliseconds) { skybird_web_vibrate(milliseconds); }});
}

}  // namespace skybird::web
