// The backend of headless runs and tests: no device, the same voice state as real sound.
#pragma once

#include "engine/audio/audio_backend.h"

namespace eng {

/// Plays nothing, but a one-shot voice lasts exactly its clip's duration of real time (the
/// time given to Advance), a loop lasts until stopped and a pause freezes its clock: what the
/// game observes matches a run with sound.
class SilentAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }

 protected:
  bool StartVoice(Voice& voice) override;
  bool VoiceFinished(const Voice& voice) const override;
};

}  // namespace eng
