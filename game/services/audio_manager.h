// The game's music and sound effects: two tracks with a cross-fade, the sound and music switches,
// the effect cues other components ask for, and the listener carried along with the bird.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// Process-wide: lives on the start-up scene's "AudioManager" object and survives every scene
/// load. Every source is set in content (template "AudioManager"); a missing one is logged at
/// creation and the calls that need it do nothing.
class AudioManager : public eng::Component, public eng::Singleton<AudioManager> {
 public:
  /// The listener on this object, taken at creation.
  eng::Handle<eng::AudioListener> mainAudioListener;
  eng::Handle<eng::AudioSource> onCollisionAS;
  eng::Handle<eng::AudioSource> thugLifeAS;
  eng::Handle<eng::AudioSource> bubbleAS;
  eng::Handle<eng::AudioSource> collectAS;
  eng::Handle<eng::AudioSource> kepkaAS;
  eng::Handle<eng::AudioSource> fireAS;
  eng::Handle<eng::AudioSource> winAS;
  eng::Handle<eng::AudioSource> finishAS;
  eng::Handle<eng::AudioSource> starCollectAS;
  /// One is picked at random for each collision; should not be empty.
  std::vector<eng::Asset<eng::AudioClip>> collisionsClips;
  /// The two music tracks.
  eng::Handle<eng::AudioSource> menu;
  eng::Handle<eng::AudioSource> game;
  /// The track switched to last (`menu` at creation); the music switch and the duck act on it.
  eng::Handle<eng::AudioSource> currentAudioSource;

  void Awake() override;
  /// Carries this object (and the listener) to the bird while a level is loaded.
  void Update() override;

  /// Cross-fades from the game track to the menu track, which becomes current.
  void ToMenu();
  /// Cross-fades from the menu track to the game track, which becomes current.
  void ToGame();
  /// false pauses the current track; true starts it when it is not playing (a paused track
  /// carries on from where it was paused).
  void SetMusic(bool isPlay);
  /// false sets the listener volume to 0; true sets it to 1, but only while the player's sound
  /// setting is on (so the end of a pause or an advertisement never unmutes a muted player).
  void SetSounds(bool isPlay);
  /// The player's volumes, 0 to 100: effects and music each scaled by theirs.
  void SetVolumes(int soundVolume, int musicVolume);

  void StarCollect();
  void Win();
  void Finish();
  /// Plays one of `collisionsClips`, drawn at random.
  void OnCollisionPlay();
  void OnCollectPlay();
  void OnKepkaPlay();
  /// Plays the sunglasses cue and ducks the current track until IncreaseVolume, 10 s later.
  void OnThugLifePlay();
  /// Brings the current track back to the volume saved by the duck.
  void IncreaseVolume();
  /// Restarts the fire-mode shot at full volume with its quick fade.
  void OnFirePlay();
  void OnBubblePlay();

  float previousVolumeValue() const { return previousVolumeValue_; }
  /// The running fade of the fire-mode shot (0 when none has been started).
  eng::RoutineHandle DownVolumeCor() const { return DownVolumeCor_; }

  /// Field registration (private state included).
  static void Describe(eng::TypeBuilder<AudioManager>& t);

 private:
  /// Raises the new track from 0 and takes the old one down to silence, 0.6 s of real time.
  eng::Routine NewSound(eng::Handle<eng::AudioSource> audioSourceNew,
                        eng::Handle<eng::AudioSource> audioSourceOld);
  /// Takes 0.5 off the fire-mode shot's volume every 0.1 s of real time, 20 times.
  eng::Routine DownVolume();
  void CrossFadeTo(eng::Handle<eng::AudioSource> audioSourceNew,
                   eng::Handle<eng::AudioSource> audioSourceOld);
  /// Plays `source` from its beginning; does nothing for a missing source (logged at creation).
  static void PlayCue(const eng::Handle<eng::AudioSource>& source);
  void FollowBird();
  /// The player's switches as the profile holds them; on while no profile is loaded.
  static bool SoundSettingOn();
  static bool MusicSettingOn();
  /// Tweens the volume of whichever track is current at each step, in real time.
  void TweenCurrentVolume(float end, float duration);
  void Warn(const std::string& problem) const;

  // Registry access to the private state.
  void setPreviousVolumeValue(float v);
  long long downVolumeCorId() const;
  void ignoreDownVolumeCor(long long value);

  float previousVolumeValue_ = 0;
  eng::RoutineHandle DownVolumeCor_;
  /// The running cross-fade: a new one replaces it, or the older one would stop the track that
  /// has just become current when it ends.
  eng::RoutineHandle crossFadeCor_;
};

}  // namespace skybird
