// What the scrolling segments share: the scroll left at the game speed, in game time.
#pragma once

namespace eng {
class Component;
}

namespace skybird {

/// Moves the component's object left by the game speed x `xSpeed` x the frame's game time
/// (game speed 1 without a game controller); y is kept and z set to 0.
void ScrollLeft(eng::Component& segment, float xSpeed);
/// At creation: a segment without its right-end marker neither scrolls nor goes; says so.
void WarnIfNoFinishX(const eng::Component& segment, bool hasFinishX);

}  // namespace skybird
