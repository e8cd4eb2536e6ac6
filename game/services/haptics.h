// Vibration on the game's strong moments, where the player wants it and a device can.
#pragma once

namespace skybird::haptics {

/// The bird hit something: short and strong.
void Hit();
/// A level won: longer and softer.
void Win();

}  // namespace skybird::haptics
