// Voice bookkeeping shared by every backend.
#include "engine/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

namespace eng {

AudioBackend::~AudioBackend() = default;

// The pointer points into voices_, so it is good only until a voice is added or erased. Id 0 finds
// nothing, since next_ starts at 1.
AudioBackend::Voice* AudioBackend::Find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const AudioBackend::Voice* AudioBackend::Find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId AudioBackend::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
  if (!clip || clip->frames() == 0) return 0;
  Voice v;
  // The id is used up even if StartVoice then refuses, which leaves a gap but never a repeat.
  v.id = next_++;
  v.clip = std::move(clip);
  v.loop = loop;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  // The hook sees a voice that is not yet in voices(); a channel it sets moves into the list with
  // the voice.
  if (!StartVoice(v)) return 0;
  // A device channel freed by a sound that ran out since the last Advance may be handed out
  // again at once; the old voice on it has ended, whatever its channel now reports.
  if (v.channel >= 0)
    std::erase_if(voices_, [&](const Voice& o) { return o.channel == v.channel; });
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioBackend::Stop(VoiceId id) {
  Voice* v = Find(id);
  if (!v) return;
  // The hook runs before the erase, while the voice still has its channel and holds its clip.
  StopVoice(*v);
  std::erase_if(voices_, [id](const Voice& o) { return o.id == id; });
}

void AudioBackend::StopAll() {
  for (Voice& v : voices_) StopVoice(v);
  voices_.clear();
}

void AudioBackend::Pause(VoiceId id) {
  Voice* v = Find(id);
  if (!v || v->paused) return;
  v->paused = true;
  PauseVoice(*v);
}

void AudioBackend::Resume(VoiceId id) {
  Voice* v = Find(id);
  if (!v || !v->paused) return;
  v->paused = false;
  ResumeVoice(*v);
}

void AudioBackend::SetVolume(VoiceId id, float volume) {
  Voice* v = Find(id);
  if (!v) return;
  // Clamping comes before the comparison, so asking for 1.5 on a voice already at 1 never reaches
  // the device.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (v->volume == volume) return;
  v->volume = volume;
  VolumeChanged(*v);
}

bool AudioBackend::IsPlaying(VoiceId id) const {
  const Voice* v = Find(id);
  return v && !v->paused;
}

bool AudioBackend::IsPaused(VoiceId id) const {
  const Voice* v = Find(id);
  return v && v->paused;
}

bool AudioBackend::Exists(VoiceId id) const {
  return Find(id) != nullptr;
}

double AudioBackend::Time(VoiceId id) const {
  const Voice* v = Find(id);
  if (!v) return 0;
  const double length = v->clip->duration();
  // Elapsed time keeps growing across loops: 2.5 s into a 1 s loop gives 0.5.
  if (v->loop) return std::fmod(v->elapsed, length);
  return std::min(v->elapsed, length);
}

float AudioBackend::Volume(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->volume : 0.0f;
}

void AudioBackend::Advance(double realSeconds) {
  if (realSeconds > 0)
    for (Voice& v : voices_)
      if (!v.paused) v.elapsed += realSeconds;
  // Paused voices are tested too, and so is a step of zero or less, so VoiceFinished must not take
  // a pause for an end.
  std::erase_if(voices_, [this](const Voice& v) { return VoiceFinished(v); });
  AfterAdvance();
}

}  // namespace eng
