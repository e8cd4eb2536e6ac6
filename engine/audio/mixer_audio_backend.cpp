// SDL2_mixer: opening the device, converting clips to chunks, one channel per voice.
#include "engine/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {

constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 256;
bool gDeviceInUse = false;

int MixVolume(float volume) {
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// Frames of the silent chunk a streamed voice's channel loops; the stream writes over each
// block of it as the device mixes it.
constexpr int kCarrierFrames = 1024;

}  // namespace

struct MixerAudioBackend::Stream {
  std::unique_ptr<ClipStream> source;
  int channels = 2;
  std::atomic<bool> failed{false};
  bool reported = false;
};

// On the device's thread, for each block the channel mixes: the channel's copy of the silent
// carrier is replaced by the next samples of the stream.
void MixerAudioBackend::StreamEffect(int, void* block, int bytes, void* data) {
  auto* stream = static_cast<Stream*>(data);
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(stream->channels);
  const std::size_t frames = static_cast<std::size_t>(bytes) / frameBytes;
  if (!stream->source->Read(static_cast<std::int16_t*>(block), frames)) stream->failed = true;
  const std::size_t filled = frames * frameBytes;
  if (filled < static_cast<std::size_t>(bytes))
    std::memset(static_cast<Uint8*>(block) + filled, 0, static_cast<std::size_t>(bytes) - filled);
}

MixerAudioBackend::MixerAudioBackend() {
  if (gDeviceInUse) {
    Log::Warning("audio: the sound device is already open in this process; staying silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no sound system (") + SDL_GetError() + "); staying silent");
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("audio: no sound device opened (") + Mix_GetError() +
                 "); staying silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  mixChannels_ = Mix_AllocateChannels(kStartChannels);
  open_ = true;
  gDeviceInUse = true;
  Log::Info("audio: sound device open (" + std::to_string(frequency_) + " Hz, " +
            std::to_string(channels_) + " channels)");
}

MixerAudioBackend::~MixerAudioBackend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  streams_.clear();
  if (carrier_) Mix_FreeChunk(carrier_);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDeviceInUse = false;
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  // A new clip may have been made where a freed one lived; the weak pointer tells them apart.
  if (it != chunks_.end() && it->second.clip.lock() == clip) return it->second.chunk;
  if (it != chunks_.end()) {
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
  }

  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()),
                        clip->sampleRate(), format_, static_cast<Uint8>(channels_),
                        frequency_) < 0) {
    Log::Warning(std::string("audio: cannot convert a clip for the device (") + SDL_GetError() +
                 ")");
    return nullptr;
  }
  Chunk c;
  c.clip = clip;
  c.samples = clip->Acquire();
  if (!c.samples) {
    Log::Warning("audio: the samples of a clip cannot be read back; it stays silent");
    return nullptr;
  }
  const std::size_t bytes = c.samples->size() * sizeof(std::int16_t);
  // A clip already in the device's format (the music: stereo 16-bit at 44.1 kHz) is played
  // from its own samples, not from a copy. The mixer only reads them, and a channel plays
  // only while its chunk, which holds them, lives.
  Uint8* device = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(c.samples->data()));
  std::size_t deviceBytes = bytes;
  if (cvt.needed) {
    c.data.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(c.data.data(), c.samples->data(), bytes);
    cvt.buf = c.data.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
      Log::Warning(std::string("audio: clip conversion failed (") + SDL_GetError() + ")");
      return nullptr;
    }
    deviceBytes = static_cast<std::size_t>(cvt.len_cvt);
    c.data.resize(deviceBytes);
    c.data.shrink_to_fit();
    device = c.data.data();
    c.samples.reset();  // the copy is what plays
  }
  c.chunk = Mix_QuickLoad_RAW(device, static_cast<Uint32>(deviceBytes));
  if (!c.chunk) {
    Log::Warning(std::string("audio: cannot make a mixer chunk (") + Mix_GetError() + ")");
    return nullptr;
  }
  Mix_Chunk* chunk = c.chunk;
  chunks_.emplace(clip.get(), std::move(c));
  return chunk;
}

int MixerAudioBackend::PlayOnFreeChannel(Mix_Chunk* chunk, bool loop) {
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 && mixChannels_ < kMaxChannels) {
    // Every channel is busy: more sounds at once than ever before, so make room.
    mixChannels_ = Mix_AllocateChannels(std::min(kMaxChannels, mixChannels_ * 2));
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0)
    Log::Warning(std::string("audio: no free mixer channel (") + Mix_GetError() + ")");
  return channel;
}

bool MixerAudioBackend::StartStream(Voice& voice) {
  const AudioClip& clip = *voice.clip;
  if (!voice.loop || !clip.streamable() || clip.sampleRate() != frequency_ ||
      clip.channels() != channels_ || format_ != AUDIO_S16SYS)
    return false;
  std::unique_ptr<ClipStream> source = clip.OpenStream();
  if (!source) return false;
  if (!carrier_) {
    carrierSamples_.assign(static_cast<std::size_t>(kCarrierFrames * channels_), 0);
    carrier_ =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(carrierSamples_.data()),
                          static_cast<Uint32>(carrierSamples_.size() * sizeof(std::int16_t)));
    if (!carrier_) return false;
  }
  auto stream = std::make_unique<Stream>();
  stream->source = std::move(source);
  stream->channels = channels_;
  const int channel = PlayOnFreeChannel(carrier_, true);
  if (channel < 0) return false;
  if (Mix_RegisterEffect(channel, StreamEffect, nullptr, stream.get()) == 0) {
    Log::Warning(std::string("audio: cannot stream a track (") + Mix_GetError() +
                 "); it plays from memory");
    Mix_HaltChannel(channel);
    return false;
  }
  Mix_Volume(channel, MixVolume(voice.volume));
  voice.channel = channel;
  streams_[channel] = std::move(stream);
  return true;
}

bool MixerAudioBackend::StartVoice(Voice& voice) {
  // A looping track that can be streamed plays a block at a time from its file; anything else
  // plays from a chunk in memory.
  if (StartStream(voice)) return true;
  Mix_Chunk* chunk = ChunkFor(voice.clip);
  if (!chunk) return false;
  const int channel = PlayOnFreeChannel(chunk, voice.loop);
  if (channel < 0) return false;
  Mix_Volume(channel, MixVolume(voice.volume));
  voice.channel = channel;
  return true;
}

void MixerAudioBackend::StopVoice(Voice& voice) {
  if (voice.channel < 0) return;
  // Halting takes the channel's effects off under the device's lock, so a stream is no longer
  // read once this returns.
  Mix_HaltChannel(voice.channel);
  streams_.erase(voice.channel);
}

void MixerAudioBackend::PauseVoice(Voice& voice) {
  if (voice.channel >= 0) Mix_Pause(voice.channel);
}

void MixerAudioBackend::ResumeVoice(Voice& voice) {
  if (voice.channel >= 0) Mix_Resume(voice.channel);
}

void MixerAudioBackend::VolumeChanged(Voice& voice) {
  if (voice.channel >= 0) Mix_Volume(voice.channel, MixVolume(voice.volume));
}

bool MixerAudioBackend::VoiceFinished(const Voice& voice) const {
  // A paused channel still counts as playing to the mixer.
  return voice.channel < 0 || Mix_Playing(voice.channel) == 0;
}

void MixerAudioBackend::AfterAdvance() {
  for (auto it = streams_.begin(); it != streams_.end();) {
    const int channel = it->first;
    Stream& stream = *it->second;
    if (stream.failed && !stream.reported) {
      stream.reported = true;
      Log::Warning("audio: a streamed track can no longer be read from its file; it is silent");
    }
    if (std::none_of(voices().begin(), voices().end(),
                     [&](const Voice& v) { return v.channel == channel; })) {
      Mix_HaltChannel(channel);
      it = streams_.erase(it);
    } else {
      ++it;
    }
  }
  // Free the chunks of clips nobody holds any more (a voice holds its clip, so none plays),
  // and of on-demand clips no voice plays: their samples go back to the cache file.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    const std::shared_ptr<const AudioClip> clip = it->second.clip.lock();
    const bool unplayed = clip && clip->onDemand() &&
                          std::none_of(voices().begin(), voices().end(),
                                       [&](const Voice& v) { return v.clip == clip; });
    if (!clip || unplayed) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
