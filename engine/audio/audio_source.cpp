// Audio source component: forwards to the world's AudioSystem, which owns the playing voices.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {

// Passes playback calls on to the world's AudioSystem. Play creates that system when needed; the
// other calls only look it up, and without one they do nothing or report not playing and time 0.
// Enabling can start the clip once, while disabling or destroying stops it.
AudioSystem* AudioSource::system() const {
  return world().subsystem<AudioSystem>();
}

void AudioSource::setVolume(float v) {
  if (!std::isfinite(v)) return;
  volume_ = std::clamp(v, 0.0f, 1.0f);
  // Stored first, because the system is handed the source rather than the new number.
  if (AudioSystem* s = system()) s->RefreshVolume(*this);
}

// Multiplies source, listener and kind volumes: a music source at 0.5 with listener 0.8 and music
// 0.5 gives 0.2. Mute gives 0 but leaves volume_ alone, so unmuting restores the level.
float AudioSource::effectiveVolume() const {
  if (mute) return 0.0f;
  const float kind = music ? AudioListener::MusicVolume() : AudioListener::EffectsVolume();
  return volume_ * AudioListener::Volume() * kind;
}

void AudioSource::Play() {
  if (removed()) return;
  if (!isActiveAndEnabled()) {
    // Sound from an inactive object could never be stopped by deactivating it again.
    if (!warnedInactive_)
      Log::Warning("AudioSource on '" + object().name() + "': cannot play while inactive");
    // Keeps a script that calls Play every frame from flooding the log.
    warnedInactive_ = true;
    return;
  }
  world().EnsureSubsystem<AudioSystem>().Play(*this);
}

void AudioSource::Pause() {
  if (AudioSystem* s = system()) s->Pause(*this);
}

void AudioSource::UnPause() {
  if (AudioSystem* s = system()) s->UnPause(*this);
}

void AudioSource::Stop() {
  if (AudioSystem* s = system()) s->Stop(*this);
}

bool AudioSource::isPlaying() const {
  const AudioSystem* s = system();
  return s && s->IsPlaying(*this);
}

bool AudioSource::isPaused() const {
  const AudioSystem* s = system();
  return s && s->IsPaused(*this);
}

float AudioSource::time() const {
  const AudioSystem* s = system();
  return s ? static_cast<float>(s->Time(*this)) : 0.0f;
}

void AudioSource::ignoreIsPlaying(bool) {
  Log::Warning("AudioSource on '" + object().name() +
               "': isPlaying cannot be set; call Play or Stop");
}

void AudioSource::ignoreTime(float) {
  Log::Warning("AudioSource on '" + object().name() + "': time cannot be set");
}

void AudioSource::OnEnable() {
  // The flag is set only when playOnAwake was on, so enabling again does not restart the clip, yet
  // turning playOnAwake on later still works at the next enable.
  if (playOnAwake && !playedOnAwake_) {
    playedOnAwake_ = true;
    Play();
  }
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

const TypeRegistration<AudioSource> kAudioSourceReg("AudioSource", [](auto& t) {
  t.field("clip", &AudioSource::clip);
  t.property("volume", &AudioSource::volume, &AudioSource::setVolume);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("mute", &AudioSource::mute);
  t.field("music", &AudioSource::music);
  // These two setters only log a warning, so a write leaves playback unchanged.
  t.property("isPlaying", &AudioSource::isPlaying, &AudioSource::ignoreIsPlaying);
  t.property("time", &AudioSource::time, &AudioSource::ignoreTime);
  t.op("Play", &AudioSource::Play);
  t.op("Pause", &AudioSource::Pause);
  t.op("UnPause", &AudioSource::UnPause);
  t.op("Stop", &AudioSource::Stop);
});

}  // namespace eng
