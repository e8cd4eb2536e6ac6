// The process-wide listener volume.
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace eng {

namespace {
// Stores one process-wide volume, shared by the static calls and every listener component's
// property.
float gVolume = 1;
}

void AudioListener::SetVolume(float volume) {
  // NaN would pass through clamp, so a non-finite value leaves the old volume.
  if (std::isfinite(volume)) gVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioListener::Volume() {
  return gVolume;
}

const TypeRegistration<AudioListener> kAudioListenerReg("AudioListener", [](auto& t) {
  t.property("volume", &AudioListener::volume, &AudioListener::setVolume);
});

}  // namespace eng
