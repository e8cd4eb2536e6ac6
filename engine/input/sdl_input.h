// Turns SDL window events into the engine's input (presses, keys, back, background, F11).
#pragma once

#include <SDL.h>

namespace eng {

class InputSystem;
class RenderBackend;

/// Feeds one SDL event to the input module; window points become game pixels through the
/// backend's letterbox. Returns false when the event asks the game to close.
bool FeedSdlEvent(const SDL_Event& event, InputSystem& input, RenderBackend& backend);

}  // namespace eng
