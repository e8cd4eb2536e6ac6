// A sound on a scene object: its clip, volume and looping, and the play, pause and stop calls.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"

namespace eng {

class AudioSystem;

/// Plays one clip at a time through the world's AudioSystem. Sound runs in real time: it goes
/// on while the game is paused and ends when the clip has played out, unless it loops. An
/// object that is deactivated or removed falls silent (its sound is stopped).
class AudioSource : public Component {
 public:
  /// The clip Play starts; changing it does not touch a sound already playing.
  Asset<AudioClip> clip;
  /// Read by Play: a looping sound runs until stopped.
  bool loop = false;
  /// Plays the first time the component becomes enabled (on an active object).
  bool playOnAwake = false;
  /// Silences the sound without stopping it.
  bool mute = false;
  /// A music track: it takes the listener's music volume instead of the effects volume.
  bool music = false;

  /// Source volume in [0, 1]; what is heard is this x the listener volume x the music or
  /// effects volume (0 when muted).
  float volume() const { return volume_; }
  void setVolume(float v);
  float effectiveVolume() const;

  /// Starts the clip from its beginning, also when it is already playing or paused. Refused
  /// (logged once) on a component that is not active and enabled.
  void Play();
  /// Freezes a playing sound where it is.
  void Pause();
  /// Carries a paused sound on from where it was paused.
  void UnPause();
  void Stop();

  /// True while the sound is heard (or would be, at volume 0): not paused, stopped or over.
  bool isPlaying() const;
  bool isPaused() const;
  /// Seconds into the clip; 0 when nothing plays.
  float time() const;

  /// For the type registry: dumps show whether the source plays, but content and scripts cannot
  /// set it (they call Play or Stop); a write is logged and ignored.
  void ignoreIsPlaying(bool value);
  void ignoreTime(float value);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioSystem* system() const;

  float volume_ = 1;
  bool playedOnAwake_ = false;
  bool warnedInactive_ = false;
};

}  // namespace eng
