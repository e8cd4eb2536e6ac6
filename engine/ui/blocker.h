// Full-screen press catcher behind pop-up windows and shown advertisements.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// While active, takes every press anywhere on the screen that no UI drawn above it takes,
/// so nothing under a pop-up window (other widgets, the world) can be pressed. Draws nothing
/// itself; put an Image beside it to dim the screen.
class Blocker : public Component {};

}  // namespace eng
