// The process-wide listener volume.
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace eng {

namespace {
// Keeps three process-wide volumes, all starting at full, and offers them both as static calls and
// as registered component properties. A setter here only stores the number;
// AudioSource::effectiveVolume multiplies the listener volume by the music or effects one when
// asked.
float gVolume = 1;
float gMusic = 1;
float gEffects = 1;

void SetClamped(float& slot, float volume) {
  // NaN and infinity leave the old value, as clamp would let NaN through; 1.5 is stored as 1.
  if (std::isfinite(volume)) slot = std::clamp(volume, 0.0f, 1.0f);
}
}  // namespace

void AudioListener::SetVolume(float volume) {
  if (std::isfinite(volume)) gVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioListener::Volume() {
  return gVolume;
}

void AudioListener::SetMusicVolume(float volume) {
  SetClamped(gMusic, volume);
}
float AudioListener::MusicVolume() {
  return gMusic;
}
void AudioListener::SetEffectsVolume(float volume) {
  SetClamped(gEffects, volume);
}
float AudioListener::EffectsVolume() {
  return gEffects;
}

const TypeRegistration<AudioListener> kAudioListenerReg("AudioListener", [](auto& t) {
  t.property("volume", &AudioListener::volume, &AudioListener::setVolume);
  t.property("musicVolume", &AudioListener::musicVolume, &AudioListener::setMusicVolume);
  t.property("effectsVolume", &AudioListener::effectsVolume, &AudioListener::setEffectsVolume);
});

}  // namespace eng
