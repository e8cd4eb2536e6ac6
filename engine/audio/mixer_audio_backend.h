// The backend that plays through the sound device with SDL2_mixer, one channel per voice.
#pragma once

#include <cstdint>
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
/// copy) are kept only while a voice plays it; a looping voice of an on-demand clip in the
/// device's format that can be streamed (the music) is read from its file a block at a time
/// instead, so it holds no samples at all.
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
  /// Plays `chunk` on a free channel (made when every one is busy); -1 (logged) when none.
  int PlayOnFreeChannel(Mix_Chunk* chunk, bool loop);
  /// Starts the voice as a stream when it can be one; false to play it from memory.
  bool StartStream(Voice& voice);
  struct Stream;
  static void StreamEffect(int channel, void* block, int bytes, void* data);

  bool open_ = false;
  int frequency_ = 0;
  unsigned short format_ = 0;
  int channels_ = 0;
  int mixChannels_ = 0;
  std::map<const AudioClip*, Chunk> chunks_;
  /// The streamed voices, by channel.
  std::map<int, std::unique_ptr<Stream>> streams_;
  /// The silent loop a streamed voice's channel plays, and its samples.
  Mix_Chunk* carrier_ = nullptr;
  std::vector<std::int16_t> carrierSamples_;
};

}  // namespace eng
