// The listener: the one volume every sound passes through, and the object that hears.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// Marks the object the game listens from (moving it is game logic; sound is not placed in
/// space). The listener volume is process-wide, like the device it stands for: it scales
/// every source at once, so setting it to 0 silences music and effects alike.
class AudioListener : public Component {
 public:
  /// Sets the listener volume, clamped to [0, 1]. Takes effect on every playing source by the
  /// end of the frame.
  static void SetVolume(float volume);
  static float Volume();

  /// The listener volume as a field, so dumps show it and scripts can set it.
  float volume() const { return Volume(); }
  void setVolume(float v) { SetVolume(v); }
};

}  // namespace eng
