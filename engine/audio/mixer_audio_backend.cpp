// SDL2_mixer: opening the device, converting clips to chunks, one channel per voice.
#include "engine/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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

}  // namespace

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

bool MixerAudioBackend::StartVoice(Voice& voice) {
  Mix_Chunk* chunk = ChunkFor(voice.clip);
  if (!chunk) return false;
  int channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
  if (channel < 0 && mixChannels_ < kMaxChannels) {
    // Every channel is busy: more sounds at once than ever before, so make room.
    mixChannels_ = Mix_AllocateChannels(std::min(kMaxChannels, mixChannels_ * 2));
    channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
  }
  if (channel < 0) {
    Log::Warning(std::string("audio: no free mixer channel (") + Mix_GetError() + ")");
    return false;
  }
  Mix_Volume(channel, MixVolume(voice.volume));
  voice.channel = channel;
  return true;
}

void MixerAudioBackend::StopVoice(Voice& voice) {
  if (voice.channel >= 0) Mix_HaltChannel(voice.channel);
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
