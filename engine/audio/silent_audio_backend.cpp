// A voice's life measured by its clip's length alone.
#include "engine/audio/silent_audio_backend.h"

namespace eng {

bool SilentAudioBackend::StartVoice(Voice& voice) {
  (void)voice;
  return true;
}

bool SilentAudioBackend::VoiceFinished(const Voice& voice) const {
  // The small allowance absorbs the rounding of many frame times added up.
  return !voice.loop && voice.elapsed + 1e-9 >= voice.clip->duration();
}

}  // namespace eng
