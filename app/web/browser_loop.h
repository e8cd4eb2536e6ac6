// The browser build's frame loop and its ties to the page: animation frames, the page's
// visibility, the persistent storage of the profile.
#pragma once

#include <functional>

namespace eng {
class InputSystem;
}

namespace skybird::web {

/// Runs STEP on every animation frame until it returns false, then END once. The page's
/// visibility reaches INPUT as going to the background and back, and every write of a
/// preferences store is copied on to the browser's persistent storage. Does not return.
[[noreturn]] void RunInBrowser(eng::InputSystem& input, std::function<bool()> step,
                               std::function<void()> end);

}  // namespace skybird::web

extern "C" {
/// Full screen on (1) or off (0), with landscape held where the browser allows it: the page's
/// own full-screen button does the same. Outside a touch or key (a browser grants full screen
/// only in answer to one) it happens at the player's next one.
void skybird_web_fullscreen(int on);
}
