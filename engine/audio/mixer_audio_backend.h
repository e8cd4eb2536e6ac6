// The backend that plays through the sound device with SDL2_mixer, one channel per voice.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace eng {

/// Opens the device on creation (check isOpen()); each voice gets a mixer channel, loops play
/// with loops = -1, and a voice's volume is the channel's volume. Clips not in the device's
/// format are converted once and the copy kept while any clip object still holds them; a clip
/// in the device's format is played from its own samples. An on-demand clip's samples (and
/// copy) are kept only while a voice plays it.
/// Only one can be open in a process at a time.
class MixerAudioBackend : public AudioBackend {
 public:
  MixerAudioBackend();
  ~MixerAudioBackend() override;
  const char* name() const override { return "mixer"; }
  /// False when no device opened (the reason is logged); such a backend must not be used.
  bool isOpen() const { return open_; }

 protected:
  bool StartVoice(Voice& voice) override;
  void StopVoice(Voice& voice) override;
  void PauseVoice(Voice& voice) override;
  void ResumeVoice(Voice& voice) override;
  void VolumeChanged(Voice& voice) override;
  bool VoiceFinished(const Voice& voice) const override;
  void AfterAdvance() override;

 private:
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::shared_ptr<const AudioClip::Samples> samples;  // held while the chunk lives
    std::vector<unsigned char> data;  // converted samples the chunk points into; empty when
                                      // it points into the samples themselves
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);

  bool open_ = false;
  int frequency_ = 0;
  unsigned short format_ = 0;
  int channels_ = 0;
  int mixChannels_ = 0;
  std::map<const AudioClip*, Chunk> chunks_;
};

}  // namespace eng
