// Marks content puts on widgets for keyboard and pad focus: where it starts, what back presses.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// On a widget: the focus lands here first when its window (the widgets above the topmost
/// blocker) comes up with nothing focused in it.
class DefaultFocus : public Component {};

/// On a button: a back press (Escape, a pad's east button, a phone's back button) clicks it
/// while it is usable and not covered by a window drawn above it, instead of reaching the game.
class BackClick : public Component {};

}  // namespace eng
