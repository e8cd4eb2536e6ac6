// Sources to voices, the per-frame clock and volumes, and the switch to the sound device.
#include "engine/audio/audio_system.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

AudioSystem::AudioSystem(World& world) : backend_(std::make_unique<SilentAudioBackend>()) {
  (void)world;  // one system per world; it needs nothing of the world beyond the frame hooks
}

AudioSystem::~AudioSystem() {
  backend_->StopAll();
  voices_.clear();
}

bool AudioSystem::OpenDevice() {
  if (deviceOpen_) return true;
  auto mixer = std::make_unique<MixerAudioBackend>();
  if (!mixer->isOpen()) return false;  // the backend logged why
  std::vector<std::pair<const AudioSource*, VoiceId>> moved;
  for (auto& [source, voice] : voices_) {
    VoiceId next = 0;
    if (backend_->IsPlaying(voice))
      next = mixer->Play(source->clip.ptr, source->loop, source->effectiveVolume());
    if (next) moved.emplace_back(source, next);
  }
  backend_->StopAll();
  backend_ = std::move(mixer);
  voices_.clear();
  voices_.insert(moved.begin(), moved.end());
  deviceOpen_ = true;
  return true;
}

void AudioSystem::Play(AudioSource& source) {
  if (auto it = voices_.find(&source); it != voices_.end()) {
    backend_->Stop(it->second);
    voices_.erase(it);
  }
  if (!source.clip) {
    // A missing clip is a content fault; say so once rather than on every shot.
    if (!warnedNoClip_)
      Log::Warning("AudioSource on '" + source.object().name() + "': Play without a clip");
    warnedNoClip_ = true;
    return;
  }
  if (VoiceId v = backend_->Play(source.clip.ptr, source.loop, source.effectiveVolume()))
    voices_[&source] = v;
}

void AudioSystem::Pause(AudioSource& source) {
  backend_->Pause(VoiceOf(source));
}

void AudioSystem::UnPause(AudioSource& source) {
  backend_->Resume(VoiceOf(source));
}

void AudioSystem::Stop(AudioSource& source) {
  auto it = voices_.find(&source);
  if (it == voices_.end()) return;
  backend_->Stop(it->second);
  voices_.erase(it);
}

void AudioSystem::RefreshVolume(AudioSource& source) {
  backend_->SetVolume(VoiceOf(source), source.effectiveVolume());
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  return backend_->IsPlaying(VoiceOf(source));
}

bool AudioSystem::IsPaused(const AudioSource& source) const {
  return backend_->IsPaused(VoiceOf(source));
}

double AudioSystem::Time(const AudioSource& source) const {
  return backend_->Time(VoiceOf(source));
}

VoiceId AudioSystem::VoiceOf(const AudioSource& source) const {
  auto it = voices_.find(&source);
  return it == voices_.end() ? 0 : it->second;
}

void AudioSystem::PlatformEvents(World& world) {
  // The real time since the last frame is what the sound has played meanwhile.
  backend_->Advance(world.time().unscaledDeltaTime);
  std::erase_if(voices_, [this](const auto& entry) { return !backend_->Exists(entry.second); });
}

void AudioSystem::LateFrame(World&) {
  for (auto& [source, voice] : voices_) backend_->SetVolume(voice, source->effectiveVolume());
}

void AudioSystem::ComponentRemoved(Component& component) {
  auto it = voices_.find(static_cast<const AudioSource*>(dynamic_cast<AudioSource*>(&component)));
  if (it == voices_.end()) return;
  backend_->Stop(it->second);
  voices_.erase(it);
}

}  // namespace eng
