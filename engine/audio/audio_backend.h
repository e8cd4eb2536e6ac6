// What plays sound: the device (SDL2_mixer) or nothing at all (headless runs), behind one face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

/// Names one playing of a clip in a backend; 0 names none. Ids are never reused.
using VoiceId = std::uint64_t;

/// Plays clips as voices and keeps their state: playing, paused, or gone (stopped or run out).
/// Every backend keeps the same observable state, so what the game sees does not depend on
/// whether a sound device is open. Time is real time: sound goes on while the game is paused.
/// The bookkeeping lives here; a backend only adds what its device must be told.
class AudioBackend {
 public:
  virtual ~AudioBackend();
  /// "silent" or "mixer", for the log.
  virtual const char* name() const = 0;

  /// Starts `clip` from its beginning at `volume` [0, 1]; a looping voice runs until stopped.
  /// Returns 0 when it cannot play (no clip, device refused; logged by the backend).
  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume);
  /// Ends the voice; unknown or finished ids are ignored.
  void Stop(VoiceId id);
  /// Freezes a playing voice where it is; Resume carries on from there.
  void Pause(VoiceId id);
  void Resume(VoiceId id);
  void SetVolume(VoiceId id, float volume);
  void StopAll();

  /// True while the voice is sounding: started, not paused, not stopped, not run out.
  bool IsPlaying(VoiceId id) const;
  bool IsPaused(VoiceId id) const;
  /// True while the voice is playing or paused.
  bool Exists(VoiceId id) const;
  /// Seconds into the clip (within the clip for a loop); 0 once the voice is gone.
  double Time(VoiceId id) const;
  /// Volume last given to the voice; 0 once it is gone.
  float Volume(VoiceId id) const;
  /// Voices playing or paused.
  std::size_t voiceCount() const { return voices_.size(); }

  /// Lets `realSeconds` of real time pass: clocks move on, finished voices go.
  void Advance(double realSeconds);

 protected:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool paused = false;
    float volume = 1;
    double elapsed = 0;  ///< real seconds played since the start, pauses excluded
    int channel = -1;    ///< device channel, for backends that have them
  };

  /// Tells the device to start the voice; false when it cannot (log why).
  virtual bool StartVoice(Voice& voice) = 0;
  virtual void StopVoice(Voice& voice) { (void)voice; }
  virtual void PauseVoice(Voice& voice) { (void)voice; }
  virtual void ResumeVoice(Voice& voice) { (void)voice; }
  virtual void VolumeChanged(Voice& voice) { (void)voice; }
  /// True once the voice has run out by itself (a one-shot at its end).
  virtual bool VoiceFinished(const Voice& voice) const = 0;
  /// After each Advance, with the finished voices gone (free what no voice needs).
  virtual void AfterAdvance() {}

  const std::vector<Voice>& voices() const { return voices_; }

 private:
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace eng
