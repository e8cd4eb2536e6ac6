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

  /// The player's volumes of the two kinds of sound, each clamped to [0, 1]: music sources
  /// (AudioSource::music) take the music volume, every other source the effects volume, on top
  /// of the listener volume.
  static void SetMusicVolume(float volume);
  static float MusicVolume();
  static void SetEffectsVolume(float volume);
  static float EffectsVolume();

  /// The listener volume as a field, so dumps show it and scripts can set it.
  float volume() const { return Volume(); }
  void setVolume(float v) { SetVolume(v); }
  float musicVolume() const { return MusicVolume(); }
  void setMusicVolume(float v) { SetMusicVolume(v); }
  float effectsVolume() const { return EffectsVolume(); }
  void setEffectsVolume(float v) { SetEffectsVolume(v); }
};

}  // namespace eng
